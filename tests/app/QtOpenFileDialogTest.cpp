// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtOpenFileDialog.h"
#include "QStringPrinting.h"
#include "support/CaseNames.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace tessaline::test {
namespace {

using test::PrintTo;

// files is what the Qt dialog reports as chosen, and result is the text OpenDialogResultText must
// make from them.
struct ResultCase {
    const char* name;
    QStringList files;
    QString result;
};

class OpenDialogResultTextTest : public testing::TestWithParam<ResultCase> {};

TEST_P(OpenDialogResultTextTest, IsOnePathOrTheFolderAndEachName) {
    EXPECT_EQ(OpenDialogResultText(GetParam().files), GetParam().result);
}

// NUL separates the folder and each name when several files are chosen.
const QChar kNul(0);

// No files give an empty text, and one file gives its full path. Several files give the folder,
// then a NUL before each name, in the order chosen. In the root, the folder is "/" alone.
INSTANTIATE_TEST_SUITE_P(
    Selections, OpenDialogResultTextTest,
    testing::Values(
        ResultCase{"None", {}, {}},
        ResultCase{"OneFile", {QStringLiteral("/data/in/a.csv")}, QStringLiteral("/data/in/a.csv")},
        ResultCase{"SeveralInTheirOrder",
                   {QStringLiteral("/data/in/b.csv"), QStringLiteral("/data/in/a.csv")},
                   QStringLiteral("/data/in") + kNul + QStringLiteral("b.csv") + kNul +
                       QStringLiteral("a.csv")},
        ResultCase{"SeveralInTheRoot",
                   {QStringLiteral("/a.csv"), QStringLiteral("/b.csv")},
                   QStringLiteral("/") + kNul + QStringLiteral("a.csv") + kNul + QStringLiteral("b.csv")},
        // Typed names may reach into a subfolder; the name keeps the way there.
        ResultCase{"TypedIntoASubfolder",
                   {QStringLiteral("/data/in/a.csv"), QStringLiteral("/data/in/sub/c.csv")},
                   QStringLiteral("/data/in") + kNul + QStringLiteral("a.csv") + kNul +
                       QStringLiteral("sub/c.csv")}),
    test::CaseName<ResultCase>);

// Qt's dialog itself, answered as a user answers it: typing names and pressing Open.
class QtOpenFileDialogTest : public testing::Test {
protected:
    // These two existing files are what the tests select or type.
    QtOpenFileDialogTest() {
        dir.write(QStringLiteral("a.csv"), "h\r\n");
        dir.write(QStringLiteral("b.csv"), "h\r\n");
    }

    // Shows the dialog for `request` and lets `user` act on it once it is open; a dialog the user
    // left open is cancelled, so that a failing test ends.
    QString choose(const OpenFileRequest& request, const std::function<void(QFileDialog&)>& user) {
        bool acted = false;
        // The timer fires once the modal dialog's event loop runs, and activeModalWidget finds the
        // dialog. acted confirms that the user callback actually ran.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            acted = true;
            // The directory is set so that typed relative names resolve inside the temporary
            // folder.
            dialog->setDirectory(dir.path());
            user(*dialog);
            // A dialog still open is rejected so chooseFiles returns and a failing test cannot
            // hang.
            if (dialog->isVisible())
                dialog->reject();
        });
        QtOpenFileDialog openFileDialog;
        const QString result = openFileDialog.chooseFiles(nullptr, request);
        EXPECT_TRUE(acted);
        return result;
    }

    // Types into the file name box, which has the focus as when a user types.
    static void type(QFileDialog& dialog, const QString& text) {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        // The dialog is made active and its name box given focus, because keyClicks goes to the
        // focused box as real typing does. Gaining focus happens asynchronously, hence the wait.
        QApplication::setActiveWindow(&dialog);
        edit->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    static QPushButton* openButton(QFileDialog& dialog) {
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        // The Open button is found through the button box's object name, and null is returned if
        // that box is absent.
        return buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    }
    static void pressOpen(QFileDialog& dialog) {
        QPushButton* open = openButton(dialog);
        ASSERT_NE(open, nullptr);
        // Open is enabled only when the name box holds text the dialog accepts.
        EXPECT_TRUE(open->isEnabled());
        QTest::mouseClick(open, Qt::LeftButton);
    }

    // Letting names that need not exist through means typed missing files are accepted, not
    // refused.
    static OpenFileRequest severalThatNeedNotExist() {
        OpenFileRequest request;
        request.title = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
        request.filter = QStringLiteral("CSV Files (*.csv)");
        request.multipleSelection = true;
        request.namesMustExist = false;
        return request;
    }

    QString folder() const { return QDir::toNativeSeparators(dir.path()); }

    TempDir dir;
};

TEST_F(QtOpenFileDialogTest, ShowsTheTitleAndTheOneFilterAndTakesSeveralFiles) {
    QString title;
    QStringList filters;
    QAbstractItemView::SelectionMode selection = QAbstractItemView::NoSelection;
    const QString result = choose(severalThatNeedNotExist(), [&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        filters = dialog.nameFilters();
        if (auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView")))
            selection = view->selectionMode();
        // Quoted names select several files, and the result keeps the typed order, b then a.
        type(dialog, QStringLiteral("\"b.csv\" \"a.csv\""));
        pressOpen(dialog);
    });
    EXPECT_EQ(title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    EXPECT_EQ(filters, QStringList{QStringLiteral("CSV Files (*.csv)")});
    EXPECT_EQ(selection, QAbstractItemView::ExtendedSelection);
    // The folder part uses native separators, just as folder() does.
    EXPECT_EQ(result, folder() + kNul + QStringLiteral("b.csv") + kNul + QStringLiteral("a.csv"));
}

// Further filters follow the first, which is the one in use when the dialog opens; under the
// second, the compressed files show and can be chosen.
TEST_F(QtOpenFileDialogTest, OffersTheFurtherFiltersAfterTheFirst) {
    // Only the file's name matters here, so it can match the compressed-files filter.
    dir.write(QStringLiteral("c.csv.gz"), "\x1f\x8b");
    OpenFileRequest request = severalThatNeedNotExist();
    request.moreFilters = {QStringLiteral("Compressed CSV (*.csv.gz *.csv.zst *.csv.bz2 *.csv.xz)")};
    QStringList filters;
    QString selected;
    const QString result = choose(request, [&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        selected = dialog.selectedNameFilter();
        // Switching to the second filter makes c.csv.gz selectable.
        dialog.selectNameFilter(filters.value(1));
        type(dialog, QStringLiteral("c.csv.gz"));
        pressOpen(dialog);
    });
    EXPECT_EQ(filters, QStringList({request.filter, request.moreFilters[0]}));
    EXPECT_EQ(selected, request.filter);
    // A single chosen file gives its full path rather than the NUL form.
    EXPECT_EQ(result, QDir::toNativeSeparators(dir.path(QStringLiteral("c.csv.gz"))));
}

struct TypedCase {
    const char* name;
    QString typed;
    QStringList names; // one: a full path is returned
};

class QtOpenFileDialogTypedTest : public QtOpenFileDialogTest,
                                  public testing::WithParamInterface<TypedCase> {};

TEST_P(QtOpenFileDialogTypedTest, TypedNamesThatDoNotExistAreTaken) {
    const QString result = choose(severalThatNeedNotExist(), [&](QFileDialog& dialog) {
        type(dialog, GetParam().typed);
        pressOpen(dialog);
    });
    const QStringList& names = GetParam().names;
    // One name expects folder + separator + name. Several names expect the folder followed by a
    // NUL before each name.
    QString expected = names.size() == 1 ? folder() + QDir::separator() + names[0] : folder();
    for (qsizetype i = 0; names.size() > 1 && i < names.size(); ++i)
        expected += kNul + names[i];
    EXPECT_EQ(result, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, QtOpenFileDialogTypedTest,
    testing::Values(TypedCase{"OneMissing", QStringLiteral("missing.csv"), {QStringLiteral("missing.csv")}},
                    TypedCase{"OneExisting", QStringLiteral("a.csv"), {QStringLiteral("a.csv")}},
                    TypedCase{"ExistingAndMissing",
                              QStringLiteral("\"a.csv\" \"missing.csv\""),
                              {QStringLiteral("a.csv"), QStringLiteral("missing.csv")}}),
    test::CaseName<TypedCase>);

TEST_F(QtOpenFileDialogTest, TypedNamesStartingWithATildeAreInTheHomeFolder) {
    const QString home = QDir::toNativeSeparators(dir.path(QStringLiteral("home")));
    dir.write(QStringLiteral("home/h.csv"), "h\r\n");
    // HOME is set for this test only, and a leading "~/" in a typed name resolves to it.
    const ScopedEnvironmentVariable homeVariable("HOME", QFile::encodeName(home));
    const QString one = choose(severalThatNeedNotExist(), [&](QFileDialog& dialog) {
        type(dialog, QStringLiteral("~/h.csv"));
        pressOpen(dialog);
    });
    EXPECT_EQ(one, home + QDir::separator() + QStringLiteral("h.csv"));
    const QString two = choose(severalThatNeedNotExist(), [&](QFileDialog& dialog) {
        type(dialog, QStringLiteral("\"~/h.csv\" \"~/new.csv\""));
        pressOpen(dialog);
    });
    // Both names share the home folder as their folder, and new.csv is accepted although it does
    // not exist.
    EXPECT_EQ(two, home + kNul + QStringLiteral("h.csv") + kNul + QStringLiteral("new.csv"));
}

TEST_F(QtOpenFileDialogTest, CancelGivesNothing) {
    const QString result = choose(severalThatNeedNotExist(), [&](QFileDialog& dialog) {
        type(dialog, QStringLiteral("a.csv"));
        // Cancelling after typing a name still gives an empty result.
        dialog.reject();
    });
    EXPECT_TRUE(result.isEmpty());
}

} // namespace
} // namespace tessaline::test
