#pragma once

// Platform order objects as the order list answers carry them.
#include <QString>

const QString kTwoLines = QString::fromUtf8(
    R"({"id":2301000000000000001,"buyerMemberId":"b1","toFullName":"张三","toMobile":"13800000000","toArea":"浙江省 杭州市 西湖区 文三路1号",)"
    R"("toPost":"310012","gmtCreate":"20131201095900000+0800","gmtPayment":"20131201100000000+0800","sumPayment":2650,"carriage":800,"discount":150,)"
    R"("orderEntries":[)"
    R"({"id":11,"entryStatus":"waitsellersend","price":1250,"quantity":2,"entryDiscount":100,"productName":"A1203 毛衣",)"
    R"("productPic":["http://img/a1.jpg","http://img/a2.jpg"],"specInfo":[{"specValue":"米白"},{"specValue":"M"}]},)"
    R"({"id":12,"entryStatus":"waitbuyerreceive","price":500,"quantity":1,"entryDiscount":0,"productName":"C 围巾","productPic":[],"specInfo":[]},)"
    R"({"id":13,"entryStatus":"waitsellersend","price":800,"quantity":1,"entryDiscount":0,"productName":"B2210 牛仔裤",)"
    R"("productPic":["http://img/b.jpg"],"specInfo":[{"specValue":"L"}]}]})");

const QString kNoWaitingLine = QString::fromUtf8(
    R"({"id":5,"gmtCreate":"2013-05-01 10:00:00","orderEntries":[{"id":1,"entryStatus":"success","quantity":2}]})");
const QString kNoLines =
    QString::fromUtf8(R"({"id":77,"gmtPayment":"20131201100000000+0800","orderEntries":[]})");
