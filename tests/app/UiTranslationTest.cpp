/*
 * Checks how the interface language is chosen and whether the English translation is complete and
 * fits. The first tests feed locale names and language lists to WantsEnglishTexts and set
 * environment variables for MessagesLocale. The EnglishWindow tests install the translator, then
 * make the main window and read its labels, accessible names, geometry and console. The last test
 * parses the translation source and compares each English text with its Korean source.
 */
#include "app/UiTranslation.h"

#include "controls/console/qbCrtPanel.h"
#include "controls/gradient/qbGradiBtn.h"
#include "main_window/CellName.h"
#include "main_window/CheckIPs.h"
#include "platform/draw/Fonts.h"
#include "platform/draw/TextCells.h"
#include "platform/ui/StringGrid.h"
#include "tests/RowName.h"
#include "tests/main_window/ConsoleScript.h"

#include <QAccessible>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace {

struct TLanguageCase {
    const char* Name;
    const char* MessagesLocale;
    QStringList UiLanguages;
    bool English;
};

class UiLanguages : public ::testing::TestWithParam<TLanguageCase> {};

TEST_P(UiLanguages, KoreanUnlessAnotherLanguageIsAskedFor) {
    EXPECT_EQ(WantsEnglishTexts(GetParam().MessagesLocale, GetParam().UiLanguages),
              GetParam().English);
}

// A C or POSIX locale keeps Korean whatever the list says: C.UTF-8 with "en-US" first gives false.
// Otherwise the head of the list outweighs the locale: en_US.UTF-8 with "ko" first stays Korean,
// ko_KR.UTF-8 with "en" first turns English. A language that is neither, such as German, gets
// English.
INSTANTIATE_TEST_SUITE_P(
    Locales, UiLanguages,
    ::testing::Values(
        TLanguageCase{"NoLocale", "", {}, false}, TLanguageCase{"C", "C", {"C"}, false},
        TLanguageCase{"Posix", "POSIX", {"C"}, false},
        TLanguageCase{"CUtf8", "C.UTF-8", {"en-US", "en"}, false},
        TLanguageCase{"Korean", "ko_KR.UTF-8", {"ko-KR", "ko"}, false},
        TLanguageCase{"AmericanEnglish", "en_US.UTF-8", {"en-US", "en"}, true},
        TLanguageCase{"German", "de_DE.UTF-8", {"de-DE", "de"}, true},
        TLanguageCase{"LanguageListPutsKoreanFirst", "en_US.UTF-8", {"ko", "en-US", "en"}, false},
        TLanguageCase{"LanguageListPutsEnglishFirst", "ko_KR.UTF-8", {"en", "ko-KR", "ko"}, true}),
    RowName);

// Sets the locale variables for one test and puts back what was there.
class TLocaleEnvironment {
public:
    // Clears all three variables before setting the given ones, so that nothing from the machine
    // running the tests leaks in.
    TLocaleEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const char* name : Names) {
            const char* old = std::getenv(name);
            // The value is copied because getenv's pointer may not survive the changes below;
            // nullopt keeps "unset" apart from "set but empty".
            FSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            unsetenv(name);
        }
        for (const auto& [name, value] : values)
            setenv(name, value, 1);
    }
    ~TLocaleEnvironment() {
        for (const auto& [name, value] : FSaved)
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }

private:
    // Only these are saved and restored, so a variable passed to the constructor has to be listed
    // here.
    static constexpr const char* Names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<const char*, std::optional<std::string>>> FSaved;
};

// Each block drops the strongest variable of the one before, so the next in rank has to show. The
// blocks also end each environment before the next one saves its values.
TEST(MessagesLocale, LcAllThenLcMessagesThenLang) {
    {
        TLocaleEnvironment env{
            {"LC_ALL", "de_DE.UTF-8"}, {"LC_MESSAGES", "ko_KR.UTF-8"}, {"LANG", "fr_FR.UTF-8"}};
        EXPECT_EQ(MessagesLocale(), "de_DE.UTF-8");
    }
    {
        TLocaleEnvironment env{{"LC_MESSAGES", "ko_KR.UTF-8"}, {"LANG", "fr_FR.UTF-8"}};
        EXPECT_EQ(MessagesLocale(), "ko_KR.UTF-8");
    }
    {
        TLocaleEnvironment env{{"LANG", "fr_FR.UTF-8"}};
        EXPECT_EQ(MessagesLocale(), "fr_FR.UTF-8");
    }
    // Empty braces reach the same constructor with no values, which leaves all three variables
    // unset.
    TLocaleEnvironment none{};
    EXPECT_EQ(MessagesLocale(), "");
}

// The window made while the English translation is installed, on no network.
class EnglishWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object has to exist before a translator is installed or a widget is
        // made.
        TestApp();
        Translator.reset(InstallEnglishTexts());
        // A failed ASSERT in SetUp skips the test body, so no test goes on to use the null Window.
        ASSERT_NE(Translator, nullptr) << "the English translation is not compiled in";
        TCheckIPsSystem system;
        system.LocalAddress = [] { return std::optional<std::string>("10.77.0.250"); };
        system.HomePageText = "Lumvex help";
        Window = std::make_unique<TfrmCheckIPs>(system);
    }
    void TearDown() override {
        // The window goes first, so it does not live through the language change that removing a
        // translator sets off.
        Window.reset();
        Translator.reset(); // takes itself out of the application
    }

    static QString Name(QObject* object) {
        return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
    }

    std::unique_ptr<QTranslator> Translator;
    std::unique_ptr<TfrmCheckIPs> Window;
};

TEST_F(EnglishWindow, ShowsEnglishTexts) {
    EXPECT_EQ(Window->Label1->text(), "IP Scanner");
    EXPECT_EQ(Window->Label2->text(),
              "Shows which IPs of the local network are in use and which are free.");
    EXPECT_EQ(Window->Label3->text(), "Check the local IP, then click the [Search] button.");
    EXPECT_EQ(Window->Label4->text(), "Local IP");
    EXPECT_EQ(Window->btnSearch->text(), "Search");
    EXPECT_EQ(Name(Window->edtIP), "Local IP");
    EXPECT_EQ(Name(Window->qbGradiButton1), "Close");
    EXPECT_EQ(Name(Window->crt), "Search progress");
    EXPECT_EQ(Name(Window->grd), "Search results");
}

TEST_F(EnglishWindow, CellsAreNamedInTheIssuesWords) {
    // The second argument is the cell's text: a leading "*" means in use, then comes the number,
    // then optionally a comma and the host name.
    EXPECT_EQ(CellAccessibleName("10.77.0.5", "*5,host05.lab"), "10.77.0.5, in use, host05.lab");
    EXPECT_EQ(CellAccessibleName("10.77.0.6", "6"), "10.77.0.6, free");
    EXPECT_EQ(CellAccessibleName("10.77.0.7", "*7"), "10.77.0.7, in use");
    EXPECT_EQ(CellAccessibleName("10.77.0.8", "8", TDhcpState::Reserved),
              "10.77.0.8, no answer, reserved by DHCP");
    // No search has run in this window, so the cell has no result to name.
    EXPECT_EQ(Window->CellName(5), "5, not checked");
}

// Each English text fits the place the design gives its Korean one.
TEST_F(EnglishWindow, HeaderTextsFitTheirPlaces) {
    for (QLabel* label : {Window->Label1, Window->Label2, Window->Label3, Window->Label4})
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
            << label->text().toStdString();
    // The address box's label keeps its right edge, before the box and clear of the text left
    // of it.
    EXPECT_EQ(Window->Label4->geometry().right(), 596 + 37 - 1);
    // Qt's right() is x + width - 1, so the 632 expected above is the last pixel column of a label
    // 37 wide at x 596. A wider text can only grow to the left, where it must not reach Label2.
    EXPECT_LT(Window->Label4->geometry().right(), Window->edtIP->x());
    EXPECT_GT(Window->Label4->x(), Window->Label2->x() + Window->Label2->width());
    TqbGradiButton* search = Window->btnSearch;
    // The caption starts at CapX and has to end at least 2 pixels before the button's right edge.
    EXPECT_LE(search->CapX() + search->fontMetrics().horizontalAdvance(search->text()),
              search->width() - 2);
}

// The blank columns between the address box's label's last ink and the box, read from the drawn
// header (the box's own frame starts at its left edge).
int LabelGapToTheBox(TfrmCheckIPs& window) {
    // Widget coordinates index the grabbed image directly, which holds at a device pixel ratio of
    // 1.
    const QImage header = window.Panel1->grab().toImage();
    // The background is sampled one pixel left of the label, which has to be blank there.
    const QRgb back = header.pixel(window.Label4->x() - 1, window.Label4->y());
    const int box = window.edtIP->x();
    // Walks left from the box, column by column; the first column holding a pixel unlike the
    // background is the text's last ink. Ink at box - 6 gives box - 1 - (box - 6) = 5 blank
    // columns.
    for (int x = box - 1; x >= window.Label4->x(); --x)
        for (int y = window.Label4->y(); y <= window.Label4->geometry().bottom(); ++y)
            if (header.pixel(x, y) != back)
                return box - 1 - x;
    // No ink at all: -1 can't pass for a real gap.
    return -1;
}

// The English label, wider than the Korean one, still ends as far before the box.
TEST_F(EnglishWindow, AddressLabelKeepsTheDesignsGapToTheBox) {
    EXPECT_EQ(LabelGapToTheBox(*Window), 5);
    // Without the translator, the window made below gets the Korean label, which has to leave the
    // same 5 columns.
    Translator.reset();
    TCheckIPsSystem system;
    system.LocalAddress = [] { return std::optional<std::string>("10.77.0.250"); };
    EXPECT_EQ(LabelGapToTheBox(*std::make_unique<TfrmCheckIPs>(system)), 5);
}

// The console counts English text in cells as it counts Korean: the lines fall on the rows and
// columns the reference console gives them.
TEST_F(EnglishWindow, ConsoleWritesEnglishLinesInItsColumns) {
    // Only three of the four parts of an address, so the search is refused and the console shows
    // the error lines.
    Window->edtIP->setText("10.77.0");
    Window->btnSearch->click();
    // Column 4 of row 0 is the cell for number 5, hence "IP:5" below. The click handler is then
    // called directly.
    Window->grd->SetCurrent(4, 0);
    Window->grdClick();
    EXPECT_TRUE(
        TReferenceConsole()
            .Play({ClearConsole(), Line(clRed, "The local IP is not valid."), Rule(clYellow),
                   Line(clSilver, "Please enter the local IP address again."),
                   Colored(clSilver, "IP:5 >>>> "),
                   PlainLine("  Not checked yet. Please click the [Search] button.")})
            .Matches(*Window->crt));
}

// The messages of the English translation, as the build compiles it.
struct TMessage {
    // Translations holds one text for an ordinary message and one per plural form for a counted
    // one. A null string stands for a translation that is marked unfinished or vanished.
    QString Context, Source;
    QStringList Translations;
};

std::vector<TMessage> EnglishMessages() {
    QFile file(QStringLiteral(LUMVEX_ENGLISH_TS));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << LUMVEX_ENGLISH_TS;
    QXmlStreamReader xml(&file);
    std::vector<TMessage> messages;
    // The name comes once at the head of a context, so it is carried over to the messages that
    // follow it.
    QString context;
    bool plural = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            // Remembered until the translation element comes, which has to be read differently for
            // plurals.
            plural = xml.attributes().value("numerus") == QLatin1String("yes");
            messages.push_back({context, {}, {}});
        } else if (name == QLatin1String("source")) {
            messages.back().Source = xml.readElementText();
        } else if (name == QLatin1String("translation") && xml.attributes().hasAttribute("type")) {
            // Unfinished or vanished: no translation.
            messages.back().Translations << QString();
            // Skips the children too; otherwise the plural forms inside an unfinished translation
            // would be added as if they were valid.
            xml.skipCurrentElement();
        } else if ((name == QLatin1String("translation") && !plural) ||
                   name == QLatin1String("numerusform")) {
            // A plural's translation element is passed over, and its numerusform children arrive
            // here one by one. Calling readElementText on the parent would raise an error, because
            // it has child elements.
            messages.back().Translations << xml.readElementText();
        }
    }
    // Malformed XML also ends the loop, so only this check tells it from a normal end.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

// A multiset ignores order but counts repeats: "%2 %1" matches "%1 %2", while "%1 %1" does not
// match "%1".
std::multiset<QString> Placeholders(const QString& text) {
    std::multiset<QString> found;
    for (const auto& match : QRegularExpression("%(\\d+|n)").globalMatch(text))
        found.insert(match.captured());
    return found;
}

TEST(EnglishTranslation, EveryTextIsTranslatedWithItsPlaceholdersWithinAConsoleRow) {
    TestApp();
    TqbCrtPanel console;
    console.SetBounds(0, 0, 916, 90);
    console.SetFont(ConsoleFont());
    // The font change leaves a column count with a wider margin until the bounds change again, so
    // the height grows by one pixel. With 6-pixel cells the count goes from 151 to (916 - 3) / 6 =
    // 152; less the 20 cells of the prefix, 132 remain.
    console.SetBounds(0, 0, 916, 90 + 1);
    // Room for the longest text that goes after a click report's "IP:10.77.0.254 >>>> ".
    const int room = console.Columns() - TextCells(u"IP:10.77.0.254 >>>> ");
    const std::vector<TMessage> messages = EnglishMessages();
    // Guards against a file that yields few or no messages, for which the loop below would pass
    // without checking much.
    EXPECT_GT(messages.size(), 40u);
    for (const TMessage& m : messages) {
        const std::string where = (m.Context + ": " + m.Source).toStdString();
        ASSERT_FALSE(m.Translations.isEmpty()) << where;
        for (const QString& english : m.Translations) {
            // Catches the null strings that EnglishMessages adds for unfinished texts.
            EXPECT_FALSE(english.isEmpty()) << where;
            EXPECT_EQ(Placeholders(english), Placeholders(m.Source)) << where;
            // The console counts both in its cells: a text that leaves room on a row in Korean
            // does so in English.
            if (TextCells(m.Source) <= room) {
                // A source already wider than the room is exempt, since it wraps in Korean as
                // well.
                EXPECT_LE(TextCells(english), room) << where << " in " << room << " cells";
            }
        }
    }
}

} // namespace
