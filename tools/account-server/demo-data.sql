-- Demo data matching the simulated platform's demo shop: its app (key 1000000, secret test123, both
-- enciphered with the row's Key under the default mask), the demo seller (password demo123) and a few ads.
USE `qrx4418265_db`;
INSERT INTO `ravizadu_Appkey` (`Type`, `AppKey`, `AppSecret`, `URL`, `Key`) VALUES
    ('订单助理', '949595959595956AD785E9D', 'D1C0D6D19497966AD785E9D', 'http://127.0.0.1:8610/oauth', 'ordivo-demo-app');
INSERT INTO `ravizadu_User` (`username`, `password`, `uid`, `aliId`, `resource_owner`, `memberId`, `RefreshToken`) VALUES
    ('demo_seller',
     'pbkdf2-sha256$100000$6f72646976696f2d64656d6f2d73616c74$aa056ad4572d48866a84f396ff3311e4c4f8b932464a3560351d24b87b7bd009',
     '2201234567', '8801234567', 'demo_seller', 'b2b-2201234567', 'demo-refresh-token');
INSERT INTO `ravizadu_ad` (`pic1`, `url`) VALUES
    ('http://127.0.0.1:8610/ads/1.png', 'http://127.0.0.1:8610/ads/1'),
    ('http://127.0.0.1:8610/ads/2.png', 'http://127.0.0.1:8610/ads/2'),
    ('http://127.0.0.1:8610/ads/3.png', 'http://127.0.0.1:8610/ads/3');
