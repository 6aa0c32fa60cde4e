/*
 * Drives the waybill-template windows through their named controls and checks the files they leave
 * in a temporary run directory and the message boxes they raise. Each test builds a Fixture: a
 * seeded run directory plus a session whose message boxes are recorded and answered with a button
 * index the test sets beforehand. The designer tests add, drag, nudge, resize, save and switch
 * boxes, then reload the template file through ReportDocument to prove the edit was stored. The
 * others cover new templates, replacing one with the same name, deleting, importing, print
 * failures and how lazily the preview paints.
 */
#include <QComboBox>
#include <QGraphicsView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include "config/IniFile.h"
#include "gui/printing/ReportDesigner.h"
#include "gui/printing/ReportPreviewWindow.h"
#include "gui/printing/TemplateWindows.h"
#include "gui/shell/AppSession.h"
#include "store/OrderStore.h"
#include "support/Controls.h"

using namespace oa;

namespace {

// One per test, so no files or messages carry over between tests.
struct Fixture {
    QTemporaryDir dir;
    AppSession session;
    QList<MessageRequest> messages;
    // Returned to every message box; tests set 1 for No or Cancel and 0 for Yes or OK before the
    // click that asks.
    int answer = 0;

    Fixture() {
        if (!SeedRunDirectory(dir.path(), qEnvironmentVariable("OA_RUN_DIR")))
            qFatal("cannot seed a run directory");
        session.run_dir = RunDirectory(dir.path());
        // The answerer keeps this fixture's address, so the fixture must stay where it was built
        // for as long as the session is used.
        session.message_boxes.SetAnswerer([this](const MessageRequest& request) {
            messages.append(request);
            return answer;
        });
    }
    // A fresh object per call, so each call reads the template list as it is on disk now.
    WaybillTemplates Templates() const { return WaybillTemplates(session.run_dir); }
};

// Shortcut to a control of the group header; index must lie within that section's control list.
const ReportControl& HeaderControl(const ReportTemplate& report, int index) {
    return report.Section(SectionId::kGroupHeader)->controls.at(index);
}

}  // namespace

class TemplateWindowsTest : public QObject {
    Q_OBJECT

  private slots:
    void designerAddsMovesAndSavesABox() {
        Fixture f;
        TemplateDesignWindow window(f.session);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window must open at the left edge of the screen.
        QCOMPARE(window.x(), 0);
        auto* list = Named<QListWidget>(&window, QStringLiteral("列表框1"));
        // The two carrier templates, then the two electronic waybill labels.
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->item(3)->text(), QStringLiteral("电子面单 100x180"));
        QCOMPARE(list->currentRow(), 0);
        const QString name = list->currentItem()->text();
        ReportDesigner* designer = window.Designer();
        QVERIFY(!designer->Working().background.isEmpty());  // the carrier's form is on the sheet

        // The count before the click, which is also the index the new box gets.
        const int box =
            static_cast<int>(designer->Working().Section(SectionId::kGroupHeader)->controls.size());
        QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("超级按钮1")), Qt::LeftButton);
        QCOMPARE(designer->Working().Section(SectionId::kGroupHeader)->controls.size(), box + 1);
        QCOMPARE(HeaderControl(designer->Working(), box).text, QStringLiteral("文本框"));
        // "增加框" is an edit like the others: undone and redone.
        designer->UndoStack()->undo();
        QCOMPARE(designer->Working().Section(SectionId::kGroupHeader)->controls.size(), box);
        designer->UndoStack()->redo();
        QCOMPARE(designer->Working().Section(SectionId::kGroupHeader)->controls.size(), box + 1);
        designer->Select(SectionId::kGroupHeader, box);
        DesignControlItem* item = designer->Item(SectionId::kGroupHeader, box);
        QVERIFY(item && item->isSelected());
        const QPointF from = HeaderControl(designer->Working(), box).rect_mm.topLeft();

        // Drag it 40 mm right and 20 mm down with the mouse.
        QGraphicsView* view = designer->View();
        // The drag is given in scene units, which are millimetres, and passes a halfway point so
        // the item sees a move before the release; 0.6 mm allows for the rounding of scene points
        // to whole pixels.
        const QPoint start = view->mapFromScene(item->sceneBoundingRect().center());
        const QPoint end = view->mapFromScene(item->sceneBoundingRect().center() + QPointF(40, 20));
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(view->viewport(), (start + end) / 2);
        QTest::mouseMove(view->viewport(), end);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, end);
        QTRY_VERIFY(qAbs(HeaderControl(designer->Working(), box).rect_mm.x() - from.x() - 40) < 0.6);
        QVERIFY(qAbs(HeaderControl(designer->Working(), box).rect_mm.y() - from.y() - 20) < 0.6);

        // Then one step right with the arrow key; undo takes exactly that step back.
        const QRectF dragged = HeaderControl(designer->Working(), box).rect_mm;
        // The view needs focus for the arrow key; one press moves the box 0.5 mm, and undo
        // restores exactly the dragged rectangle.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(HeaderControl(designer->Working(), box).rect_mm, dragged.translated(0.5, 0));
        designer->UndoStack()->undo();
        QCOMPARE(HeaderControl(designer->Working(), box).rect_mm, dragged);
        // Redone so that the later checks start 0.5 mm right of the dragged place.
        designer->UndoStack()->redo();

        // Shift+arrow and the corner handle resize it.
        QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(HeaderControl(designer->Working(), box).rect_mm.height(), dragged.height() + 0.5);
        // Looked up again rather than reusing the earlier pointer after the edits.
        item = designer->Item(SectionId::kGroupHeader, box);
        // The press lands 0.5 mm inside the bottom-right corner, on the resize handle rather than
        // the edge.
        const QPointF corner = item->sceneBoundingRect().bottomRight() - QPointF(0.5, 0.5);
        const QPoint grip = view->mapFromScene(corner);
        const QPoint pulled = view->mapFromScene(corner + QPointF(10, 0));
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, grip);
        QTest::mouseMove(view->viewport(), pulled);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, pulled);
        QTRY_VERIFY(qAbs(HeaderControl(designer->Working(), box).rect_mm.width() - dragged.width() - 10) <
                    0.6);
        const QRectF placed = HeaderControl(designer->Working(), box).rect_mm;
        // Resizing must leave the top-left where the nudge put it.
        QCOMPARE(placed.topLeft(), dragged.topLeft() + QPointF(0.5, 0));

        QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("保存按钮")), Qt::LeftButton);
        QCOMPARE(f.messages.last().text, QStringLiteral("保存成功"));
        QCOMPARE(f.messages.last().title, QStringLiteral("提示"));

        // Reloaded from the file, the box stands where it was put.
        ReportDocument saved;
        QVERIFY(saved.LoadFromFile(f.Templates().PathOf(name)));
        QCOMPARE(HeaderControl(saved.Template(), box).rect_mm, placed);
        // Switching away and back reloads the template, so the box must still stand where it was
        // placed.
        list->setCurrentRow(1);
        list->setCurrentRow(0);
        QCOMPARE(HeaderControl(designer->Working(), box).rect_mm, placed);
    }

    // Picking another template or closing the window keeps what was done to the one on show.
    void switchingOrClosingKeepsTheEdits() {
        Fixture f;
        QStringList names;
        {
            TemplateDesignWindow window(f.session);
            window.show();
            auto* list = Named<QListWidget>(&window, QStringLiteral("列表框1"));
            names = {list->item(0)->text(), list->item(1)->text()};
            QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("超级按钮1")), Qt::LeftButton);
            list->setCurrentRow(1);
            QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("超级按钮1")), Qt::LeftButton);
            window.close();
        }
        // Both templates the box was added to are saved, the one left for the other and the one on
        // show at close, without any message box.
        QVERIFY(f.messages.isEmpty());  // saved without a word
        for (const QString& name : names) {
            ReportDocument saved;
            QVERIFY(saved.LoadFromFile(f.Templates().PathOf(name)));
            QCOMPARE(saved.Template().Section(SectionId::kGroupHeader)->controls.last().text,
                     QStringLiteral("文本框"));
        }
    }

    void newTemplateTakesTheMeasuredForm() {
        Fixture f;
        TemplateDesignWindow design(f.session);
        NewTemplateWindow window(f.session, design);
        auto* carrier = Named<QComboBox>(&window, QStringLiteral("快递公司组合框"));
        // Five carriers, and the size fields start at 230 and 127.
        QCOMPARE(carrier->count(), 5);
        QCOMPARE(Named<QLineEdit>(&window, QStringLiteral("编辑框3"))->text(), QStringLiteral("230"));
        QCOMPARE(Named<QLineEdit>(&window, QStringLiteral("编辑框4"))->text(), QStringLiteral("127"));

        // No name: the focus goes to the name, nothing is made.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList before = f.Templates().Names();
        Named<QLineEdit>(&window, QStringLiteral("编辑框3"))->setFocus();
        QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("确定按钮")), Qt::LeftButton);
        // With no name, the click must move the focus to the name field and create no template.
        QCOMPARE(window.focusWidget(), Named<QLineEdit>(&window, QStringLiteral("编辑框1")));
        QCOMPARE(f.Templates().Names(), before);

        // The template on show has an edit not yet saved; it must land in its own file, not the new one's.
        const QString shown = Named<QListWidget>(&design, QStringLiteral("列表框1"))->currentItem()->text();
        // This box is added to the template on show and not saved, so creating the new one must
        // first store it in the shown template's own file.
        QTest::mouseClick(Named<QPushButton>(&design, QStringLiteral("超级按钮1")), Qt::LeftButton);
        Named<QLineEdit>(&window, QStringLiteral("编辑框1"))->setText(QStringLiteral("T"));
        Named<QLineEdit>(&window, QStringLiteral("编辑框3"))->setText(QStringLiteral("100"));
        Named<QLineEdit>(&window, QStringLiteral("编辑框4"))->setText(QStringLiteral("50"));
        carrier->setCurrentIndex(carrier->findText(QStringLiteral("申通快递")));
        QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("确定按钮")), Qt::LeftButton);
        QVERIFY(!window.isVisible());
        QCOMPARE(Named<QListWidget>(&design, QStringLiteral("列表框1"))->currentItem()->text(),
                 QStringLiteral("T"));
        // The sizes are typed in millimetres and stored in centimetres: 100 becomes 10.0 and 50
        // becomes 5.0, as the default 230 reads back as 23.0 below.
        QCOMPARE(design.Report().DesignPaperWidth(), 10.0);
        QCOMPARE(design.Report().DesignPaperLength(), 5.0);
        QCOMPARE(design.Report().Group(QStringLiteral("Group1")).Header().Height(), 4.9);
        QCOMPARE(design.Designer()->Working(), design.Report().Template());
        QCOMPARE(f.Templates().CarrierOf(QStringLiteral("T")), QStringLiteral("申通快递"));
        ReportDocument kept;
        QVERIFY(kept.LoadFromFile(f.Templates().PathOf(shown)));
        QCOMPARE(kept.DesignPaperWidth(), 23.0);
        QCOMPARE(kept.Template().Section(SectionId::kGroupHeader)->controls.last().text,
                 QStringLiteral("文本框"));
    }

    // "新建模板" with the name of a template asks first; No changes nothing, Yes replaces it for real, also
    // when it is the one on show.
    void newTemplateOfAnExistingNameAsksFirst() {
        Fixture f;
        TemplateDesignWindow design(f.session);
        const QString shown = Named<QListWidget>(&design, QStringLiteral("列表框1"))->currentItem()->text();
        // Reads the shown file's bytes before anything happens, or an empty array when it cannot
        // be opened.
        const QByteArray before = [&] {
            QFile file(f.Templates().PathOf(shown));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // Each call opens a new window with the shown template's name and expects exactly one
        // Yes/No question whose default is button 1.
        auto make = [&](int answer) {
            NewTemplateWindow window(f.session, design);
            f.answer = answer;
            f.messages.clear();
            Named<QLineEdit>(&window, QStringLiteral("编辑框1"))->setText(shown);
            Named<QLineEdit>(&window, QStringLiteral("编辑框3"))->setText(QStringLiteral("100"));
            Named<QLineEdit>(&window, QStringLiteral("编辑框4"))->setText(QStringLiteral("50"));
            QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("确定按钮")), Qt::LeftButton);
            QCOMPARE(f.messages.size(), qsizetype(1));
            QCOMPARE(f.messages[0].buttons, MessageButtons::kYesNo);
            QCOMPARE(f.messages[0].default_button, 1);
        };
        // Answering No must leave the file byte for byte as it was.
        make(1);  // No
        QFile file(f.Templates().PathOf(shown));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        file.close();
        make(0);         // Yes
        // If the window still held the old template, closing would save it over the replacement
        // and the 10.0 and 5.0 sizes below would be lost.
        design.close();  // closing saves the one on show: it must be the new one
        ReportDocument replaced;
        QVERIFY(replaced.LoadFromFile(f.Templates().PathOf(shown)));
        QCOMPARE(replaced.DesignPaperWidth(), 10.0);
        QCOMPARE(replaced.DesignPaperLength(), 5.0);
    }

    void deletingAsksAndKeepsTheListInStep() {
        Fixture f;
        TemplateDesignWindow window(f.session);
        auto* list = Named<QListWidget>(&window, QStringLiteral("列表框1"));
        auto* remove = Named<QPushButton>(&window, QStringLiteral("删除按钮"));
        const QString first = list->currentItem()->text();

        // Cancel keeps all four entries; the question names the template to delete.
        f.answer = 1;  // Cancel
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(f.messages.last().text, QStringLiteral("确认删除") + first + QStringLiteral("吗？"));
        QCOMPARE(f.messages.last().title, QStringLiteral("删除模板"));
        QCOMPARE(list->count(), 4);

        // Each OK removes one carrier template and its file, and the selection goes back to row 0;
        // after two, only the two labels are left.
        f.answer = 0;  // OK, twice: only the labels are left and the files are gone
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->currentRow(), 0);
        QVERIFY(!QFile::exists(f.Templates().PathOf(first)));
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(list->count(), 2);
        QVERIFY(f.Templates().Names().isEmpty());
        // A label is shown in the designer, and stays: the carrier's label needs it.
        QCOMPARE(window.LoadedName(), QStringLiteral("电子面单 76x130"));
        // Deleting the label on show asks nothing and removes nothing: the count of messages and
        // of entries stays the same, and the label file remains.
        const qsizetype asked = f.messages.size();
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(list->count(), 2);
        QCOMPARE(f.messages.size(), asked);
        QVERIFY(QFile::exists(f.session.run_dir.LabelTemplate(QStringLiteral("76x130"))));
        // Each template's line in the template list goes with it.
        QVERIFY(f.Templates().CarrierOf(first).isEmpty());
        window.close();  // the label on show is kept as it was
        QVERIFY(f.Templates().Names().isEmpty());
    }

    void importRegistersTheTemplate() {
        Fixture f;
        TemplateImportWindow window(f.session);
        auto* path = Named<QLineEdit>(&window, QStringLiteral("编辑框1"));
        auto* carrier = Named<QComboBox>(&window, QStringLiteral("快递公司组合框"));
        auto* ok = Named<QPushButton>(&window, QStringLiteral("按钮2"));
        // OK stays disabled until a path and a carrier are given.
        QVERIFY(!ok->isEnabled());
        // A copy of the base template under the name b.grf.grf is registered as "b".
        const QString source = f.dir.filePath(QStringLiteral("b.grf.grf"));
        QVERIFY(QFile::copy(f.session.run_dir.WaybillBaseTemplate(), source));
        path->setText(source);
        carrier->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, so it is emitted by hand to let the window
        // enable OK.
        emit carrier->activated(2);
        QVERIFY(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        // The success message is the text padded with 19 spaces; afterwards the path, the carrier
        // choice and the OK button are reset.
        QCOMPARE(f.messages.last().text, QStringLiteral("添加模板成功！") + QString(19, QLatin1Char(' ')));
        QCOMPARE(f.messages.last().title, QStringLiteral("成功："));
        QCOMPARE(f.Templates().CarrierOf(QStringLiteral("b")), carrier->itemText(2));
        QVERIFY(path->text().isEmpty());
        QCOMPARE(carrier->currentIndex(), -1);
        QVERIFY(!ok->isEnabled());

        // A file that is not a template: the failure with its reason, nothing registered.
        const QString foreign = f.dir.filePath(QStringLiteral("x.grf"));
        QFile file(foreign);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Report]\r\nVersion=5\r\n");
        file.close();
        path->setText(foreign);
        carrier->setCurrentIndex(0);
        emit carrier->activated(0);
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(f.messages.last().text.startsWith(QStringLiteral("添加模板失败！") +
                                                  QString(19, QLatin1Char(' '))));
        QVERIFY(f.messages.last().text.contains(QStringLiteral("不是本程序的模板文件")));
        QCOMPARE(f.messages.last().title, QStringLiteral("失败："));
        QVERIFY(!f.Templates().Names().contains(QStringLiteral("x")));
        QVERIFY(f.Templates().CarrierOf(QStringLiteral("x")).isEmpty());
    }

    // A job that cannot go out is a message, never a silent nothing.
    void printFailuresAreTold() {
        Fixture f;
        InteractiveReport report(&f.session.message_boxes);
        QVERIFY(report.LoadFromFile(f.session.run_dir.WaybillBaseTemplate()));
        // Without a database connection the preview fails and says why.
        QVERIFY(!report.PrintPreview(true));  // no database given
        QCOMPARE(f.messages.last().text, QStringLiteral("报表没有设置数据库"));
        QCOMPARE(f.messages.last().title, QStringLiteral("打印失败"));
        // An unknown printer name makes printing fail with a message that names the printer.
        report.Printer().printer_name = QStringLiteral("没有这台打印机");
        QVERIFY(!report.Print(false));
        QCOMPARE(f.messages.last().text, QStringLiteral("找不到打印机：没有这台打印机"));
    }

    // The preview paints the pages in view only, so a long job opens at once.
    void previewPaintsOnlyWhatIsShown() {
        Fixture f;
        const QString database = f.dir.filePath(QStringLiteral("Database.db"));
        QString error;
        auto store = OrderStore::Open(database, &error);
        QVERIFY2(store, qPrintable(error));
        // Twenty rows for the waybill list give the preview a job of several pages.
        for (int i = 0; i < 20; ++i) {
            QVERIFY(store->Append(QStringLiteral("快递单打印列表"),
                                  {{QStringLiteral("收件人姓名"), QStringLiteral("收件人%1").arg(i)},
                                   {QStringLiteral("运单号"), QStringLiteral("88%1").arg(i)}}));
        }
        InteractiveReport report(&f.session.message_boxes);
        // The 圆通速递 template must be among the seeded templates.
        QVERIFY(report.LoadFromFile(f.Templates().PathOf(QStringLiteral("圆通速递"))));
        report.SetConnection(database);
        QVERIFY(report.Prepare());
        ReportPreviewWindow window(report, &f.session.message_boxes);
        // Each pagePainted signal carries the painted page's index as its first argument.
        QSignalSpy painted(window.Pages(), &ReportPreviewWidget::pagePainted);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!painted.isEmpty());
        // Opening paints page 0 first, and no page with an index of 5 or more may be painted
        // before scrolling.
        QCOMPARE(painted.first().first().toInt(), 0);
        int highest = 0;
        for (const QList<QVariant>& call : painted) highest = std::max(highest, call.first().toInt());
        QVERIFY2(highest < 5, qPrintable(QString::number(highest)));
    }
};

QTEST_MAIN(TemplateWindowsTest)
#include "test_template_windows.moc"
