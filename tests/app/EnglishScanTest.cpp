#include "app/UiTranslation.h"
#include "tests/main_window/CheckIPsFixture.h"

#include <QLineEdit>
#include <QTranslator>

#include <algorithm>

#include <memory>

namespace {

bool HasHangul(const QString& text) {
    // Covers the precomposed syllables U+AC00 to U+D7A3; single letters outside that block are not
    // noticed.
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

// The stub scan of the window's own tests, with the English translation installed first.
class EnglishScan : public CheckIPsFixture {
protected:
    void SetUp() override {
        TestApp();
        Translator.reset(InstallEnglishTexts());
        ASSERT_NE(Translator, nullptr);
        CheckIPsFixture::SetUp();
    }
    void TearDown() override {
        CheckIPsFixture::TearDown();
        Translator.reset();
    }
    // What the console shows now holds no Korean text.
    ::testing::AssertionResult ConsoleIsEnglish() {
        const QString shown = Window->crt->ShownText();
        // An empty console fails as well, or a step that wrote nothing would pass as English.
        if (shown.isEmpty() || HasHangul(shown))
            return ::testing::AssertionFailure() << shown.toStdString();
        return ::testing::AssertionSuccess();
    }
    void Report(int host) {
        // Selects the host's cell and calls the click handler directly, so no mouse event is
        // needed.
        Window->grd->SetCurrent(TResultCells::ColOf(host), TResultCells::RowOf(host));
        Window->grdClick();
    }

    std::unique_ptr<QTranslator> Translator;
};

// The page after the probe run begins with its answer in English too, though notes follow it
// past the last row.
TEST_F(EnglishScan, ProbeRunPageBeginsWithTheRunsAnswer) {
    using namespace std::chrono_literals;
    InstallArp(true)->CacheAges = {{Addr("192.0.2.17"), 800ms}};
    ToNaming();
    ASSERT_GT(Window->crt->ScrolledBack(), 0) << "the notes fit the page: no case";
    const QString first = Window->crt->ShownText().section('\n', 0, 0);
    EXPECT_EQ(first, QCoreApplication::translate("TfrmCheckIPs",
                                                 "모든 IP 에 대한 사용 여부를 확인했습니다."));
    EXPECT_FALSE(HasHangul(first)) << first.toStdString();
}

// Every text a scan writes, through each of its steps, goes through the translation.
TEST_F(EnglishScan, ConsoleStaysEnglishThroughAWholeScan) {
    Open(std::nullopt);
    EXPECT_TRUE(ConsoleIsEnglish());
    Open(Local);
    Report(5);
    EXPECT_TRUE(ConsoleIsEnglish());
    Report(255);
    EXPECT_TRUE(ConsoleIsEnglish());
    Window->edtIP->setText("192.0.2");
    Search();
    EXPECT_TRUE(ConsoleIsEnglish());
    Window->edtIP->setText(Local);
    Search();
    EXPECT_TRUE(ConsoleIsEnglish());
    ASSERT_TRUE(ProbingComplete());
    EXPECT_TRUE(ConsoleIsEnglish());
    ASSERT_TRUE(NamingDone());
    for (int host : {3, 6, 100}) {
        Report(host);
        EXPECT_TRUE(ConsoleIsEnglish()) << "host " << host;
    }
    EXPECT_EQ(Window->CellName(3), "192.0.2.3, in use, three.test");
    EXPECT_EQ(Window->CellName(6), "192.0.2.6, free");
}

} // namespace
