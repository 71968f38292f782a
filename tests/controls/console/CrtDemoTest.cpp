// The console as the main window uses it: black, "굴림체" 9 points, 916 x 90, with the lines
// the program writes during a scan. With LUMVEX_DEMO_PNG set, the pictures of the stages are
// saved there, one below the other.
#include "controls/console/qbCrtPanel.h"

#include "ConsoleReference.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct TRun {
    TColor Color;
    const char* Text; // UTF-8
    int Column = 0;   // where the run starts, counted by hand
};

// A line of the reference: runs side by side from column 0, or a rule.
struct TLine {
    std::vector<TRun> Runs;
    TColor Rule = 0;
    bool IsRule = false;
};

TLine Text(TColor color, const char* text) {
    return {{{color, text}}};
}
TLine Rule(TColor color) {
    return {{}, color, true};
}

// Rows scrolled out above the top leave nothing in the top margin.
void ShowLines(TReferencePicture& ref, const std::vector<TLine>& lines, int firstRow, int columns) {
    int row = firstRow;
    for (const TLine& line : lines) {
        if (row < 0) {
            ++row;
            continue;
        }
        if (line.IsRule)
            ref.Rule(0, row, columns, line.Rule);
        for (const TRun& run : line.Runs)
            ref.Text(run.Column, row, QString::fromUtf8(run.Text), run.Color);
        ++row;
    }
}

class CrtDemoTest : public TApplicationFirst, public ::testing::Test {
protected:
    CrtDemoTest() {
        // The form gives bounds and colour; the creation handler then sets the font.
        Crt.SetBounds(0, 0, 916, 90);
        Crt.SetColor(clBlack);
        Crt.SetFont(ConsoleFont());
    }
    void Keep() { Stages.push_back(Crt.Buffer().Image()); }
    ~CrtDemoTest() override {
        const QByteArray path = qgetenv("LUMVEX_DEMO_PNG");
        if (path.isEmpty() || Stages.empty())
            return;
        QImage sheet(916, int(Stages.size()) * 100 - 10, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        for (size_t i = 0; i < Stages.size(); ++i)
            painter.drawImage(0, int(i) * 100, Stages[i]);
        painter.end();
        sheet.save(QString::fromLocal8Bit(path));
    }
    TqbCrtPanel Crt;
    std::vector<QImage> Stages;
};

TEST_F(CrtDemoTest, MainWindowConsoleShowsAScanInItsColoursAndScrolls) {
    // 14-pixel rows and 6-pixel cells; the font change leaves 5 rows of 151 cells.
    ASSERT_EQ(Crt.LineHeight(), 14);
    ASSERT_EQ(Crt.CharWidth(), 6);
    ASSERT_EQ(Crt.Rows(), 5);
    ASSERT_EQ(Crt.Columns(), 151);
    const int columns = Crt.Columns();

    // A refused address.
    Crt.Clear();
    Crt.WriteLnColor(clRed, QStringLiteral("로컬 IP 가 옳바르지 않습니다."));
    Crt.DrawRule(clYellow);
    Crt.WriteLnColor(clSilver, QStringLiteral("로컬 IP 주소를 다시 입력하여 주십시오."));
    {
        TReferencePicture ref(Crt);
        ShowLines(ref,
                  {Text(clRed, "로컬 IP 가 옳바르지 않습니다."), Rule(clYellow),
                   Text(clSilver, "로컬 IP 주소를 다시 입력하여 주십시오.")},
                  0, columns);
        EXPECT_TRUE(ShowsPicture(Crt, ref));
    }
    Keep();

    // The start of a scan.
    const QString prefix = QStringLiteral("192.168.0.");
    Crt.Clear();
    Crt.WriteLnColor(clWhite, QStringLiteral("IP 검색을 시작합니다. : ") + prefix +
                                  QStringLiteral("1 ~ ") + prefix + QStringLiteral("254"));
    Crt.DrawRule(clGreen);
    Crt.WriteLnColor(
        clSilver,
        QStringLiteral("IP 검색은 시스템과 네트워크 상태에 따라 수초에서 수십초가 걸립니다."));
    Crt.WriteLn(QStringLiteral("잠시만 기다려 주십시오."));
    {
        TReferencePicture ref(Crt);
        ShowLines(
            ref,
            {Text(clWhite, "IP 검색을 시작합니다. : 192.168.0.1 ~ 192.168.0.254"), Rule(clGreen),
             Text(clSilver, "IP 검색은 시스템과 네트워크 상태에 따라 수초에서 수십초가 걸립니다."),
             Text(clSilver, "잠시만 기다려 주십시오.")},
            0, columns);
        EXPECT_TRUE(ShowsPicture(Crt, ref));
        EXPECT_EQ(Crt.CursorY(), 4);
    }
    Keep();

    // The probes are in; then two clicks on the grid, which scroll the panel.
    Crt.Clear();
    Crt.WriteLnColor(clLime, QStringLiteral("모든 IP 에 대한 사용 여부를 확인했습니다."));
    Crt.DrawRule(clSilver);
    Crt.WriteLnColor(clSilver, QStringLiteral("사용하고 있는 IP 의 호스트 이름을 검색하겠습니다."));
    Crt.WriteLn(QStringLiteral("호스트 이름 검색은 다소 시간이 걸립니다."));
    Crt.WriteColor(clSilver, QStringLiteral("IP:") + prefix + QStringLiteral("17 >>>> "));
    Crt.WriteColor(clYellow, QStringLiteral(" printer01"));
    Crt.WriteLnColor(clSilver, QStringLiteral(" 이(가) 사용 중입니다."));
    Crt.WriteColor(clSilver, QStringLiteral("IP:") + prefix + QStringLiteral("18 >>>> "));
    Crt.WriteLnColor(clLime, QStringLiteral(" 사용 가능한 IP 입니다."));
    std::vector<TLine> lines{
        Text(clLime, "모든 IP 에 대한 사용 여부를 확인했습니다."),
        Rule(clSilver),
        Text(clSilver, "사용하고 있는 IP 의 호스트 이름을 검색하겠습니다."),
        Text(clSilver, "호스트 이름 검색은 다소 시간이 걸립니다."),
        {{{clSilver, "IP:192.168.0.17 >>>> "},
          {clYellow, " printer01", 21},
          {clSilver, " 이(가) 사용 중입니다.", 31}}},
        {{{clSilver, "IP:192.168.0.18 >>>> "}, {clLime, " 사용 가능한 IP 입니다.", 21}}}};
    {
        TReferencePicture ref(Crt);
        ShowLines(ref, lines, -2, columns); // scrolled twice
        EXPECT_TRUE(ShowsPicture(Crt, ref));
        EXPECT_EQ(Crt.CursorX(), 0);
        EXPECT_EQ(Crt.CursorY(), 4);
    }
    Keep();

    // Scrolled back to the top: every row as it was drawn, in its colours.
    Crt.ScrollBack(2);
    {
        lines.pop_back();
        TReferencePicture ref(Crt);
        ShowLines(ref, lines, 0, columns);
        EXPECT_TRUE(PaintsPicture(Crt, ref));
    }
    Stages.push_back(Crt.grab().toImage());
}

} // namespace
