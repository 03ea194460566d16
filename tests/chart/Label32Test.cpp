// TLabel32, probed pixel by pixel: where each line of text lands, against
// the same text drawn at the expected place into a bitmap of its own; the
// background it paints; what plain and anti-aliased output look like.
#include <QPainter>
#include <QPalette>
#include <QTest>

#include <cmath>
#include <set>

#include "WindowTests.h"
#include "chart/widgets/Label32.h"

namespace {
constexpr int kWidth = 120, kHeight = 60, kLine = 16;
constexpr TColor32 kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000;

TFont WhiteFont() {
  TFont font;
  font.Height = kLine;
  font.Color = 0xFFFFFF;
  return font;
}

// White text at quality 2 on black.
void Setup(TLabel32& Label, const std::string& Text, TAlignment Alignment) {
  Label.resize(kWidth, kHeight);
  Label.SetFont(WhiteFont());
  Label.SetColor(0x000000);
  Label.SetAntiAliasQuality(2);
  Label.SetAlignment(Alignment);
  Label.SetText(Text);
  Label.ValidateBuffer();
}

// A black bitmap of the label's size to draw the expected text into.
struct TReference {
  TReference() {
    Bitmap.SetSize(kWidth, kHeight);
    Bitmap.SetFont(WhiteFont());
    Bitmap.Clear(kBlack);
  }
  int Centred(const std::string& Text) {
    return static_cast<int>(std::nearbyint((kWidth - Bitmap.TextWidth(Text)) * 0.5));
  }
  void Draw(int X, int Y, const std::string& Text) { Bitmap.RenderText(X, Y, Text, 2, kWhite); }
  TBitmap32 Bitmap;
};

int DifferentPixels(const TBitmap32& A, const TBitmap32& B) {
  int n = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      n += A.Pixel(x, y) != B.Pixel(x, y);
  return n;
}

int InkedPixels(const TBitmap32& B, int Top, int Bottom) {
  int n = 0;
  for (int y = Top; y < Bottom; ++y)
    for (int x = 0; x < kWidth; ++x)
      n += B.Pixel(x, y) != kBlack;
  return n;
}
} // namespace

class TLabel32Test : public QObject {
  Q_OBJECT

private slots:
  void linesLandWhereTheirBreaksPutThem_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::newRow("CR LF: B centred one line lower")
        << QStringLiteral("A\r\nB") << int(TAlignment::taCenter);
    QTest::newRow("lone LF: AB once, one line lower")
        << QStringLiteral("A\nB") << int(TAlignment::taCenter);
    QTest::newRow("lone CR: B over A") << QStringLiteral("A\rB") << int(TAlignment::taCenter);
    QTest::newRow("left") << QStringLiteral("Ab\r\nc") << int(TAlignment::taLeftJustify);
    QTest::newRow("right") << QStringLiteral("Ab\r\nc") << int(TAlignment::taRightJustify);
    QTest::newRow("trailing CR draws nothing more")
        << QStringLiteral("A\r") << int(TAlignment::taCenter);
  }
  void linesLandWhereTheirBreaksPutThem() {
    QFETCH(QString, text);
    QFETCH(int, alignment);
    TLabel32 label;
    Setup(label, text.toStdString(), TAlignment(alignment));

    TReference expected;
    auto column = [&](const std::string& Line) {
      switch (TAlignment(alignment)) {
      case TAlignment::taLeftJustify:
        return 0;
      case TAlignment::taRightJustify:
        return kWidth - expected.Bitmap.TextWidth(Line);
      case TAlignment::taCenter:
        break;
      }
      return expected.Centred(Line);
    };
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    if (tag.startsWith("CR LF")) {
      expected.Draw(column("A"), 0, "A");
      expected.Draw(column("B"), kLine, "B");
    } else if (tag.startsWith("lone LF")) {
      expected.Draw(column("AB"), kLine, "AB");
    } else if (tag.startsWith("lone CR")) {
      expected.Draw(column("A"), 0, "A");
      expected.Draw(column("B"), 0, "B");
    } else if (tag.startsWith("trailing")) {
      expected.Draw(column("A"), 0, "A");
    } else {
      expected.Draw(column("Ab"), 0, "Ab");
      expected.Draw(column("c"), kLine, "c");
    }
    QVERIFY(InkedPixels(label.Buffer(), 0, kHeight) > 20);
    QCOMPARE(DifferentPixels(label.Buffer(), expected.Bitmap), 0);
  }

  void aLoneLineFeedLeavesTheFirstRowEmpty() {
    TLabel32 label;
    Setup(label, "A\nB", TAlignment::taCenter);
    QCOMPARE(InkedPixels(label.Buffer(), 0, kLine / 2), 0);
    QVERIFY(InkedPixels(label.Buffer(), kLine, kHeight) > 20);
  }

  void qualityZeroDrawsPlainTextQualityTwoBlendsItsEdges() {
    TLabel32 label;
    Setup(label, "Zezavo", TAlignment::taLeftJustify);
    std::set<TColor32> smooth;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        smooth.insert(label.Buffer().Pixel(x, y));
    QVERIFY2(smooth.size() > 3, "anti-aliased edges have shades between the two colours");

    label.SetAntiAliasQuality(0);
    label.ValidateBuffer();
    std::set<TColor32> plain;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        plain.insert(label.Buffer().Pixel(x, y));
    QCOMPARE(plain, (std::set<TColor32>{kBlack, kWhite}));
  }

  void qualityAboveFourIsIgnored() {
    TLabel32 label;
    label.SetAntiAliasQuality(2);
    label.ValidateBuffer();
    label.SetAntiAliasQuality(5);
    QCOMPARE(int(label.AntiAliasQuality()), 2);
    QVERIFY(label.BufferValid());
    label.SetAntiAliasQuality(4);
    QCOMPARE(int(label.AntiAliasQuality()), 4);
    QVERIFY(!label.BufferValid());
  }

  void autoSizeMeasuresTheWholeTextAsOneLine() {
    TLabel32 label;
    label.resize(10, 10);
    label.SetFont(WhiteFont());
    label.SetText("Aa\r\nBb");
    QCOMPARE(label.size(), QSize(10, 10));
    label.SetAutoSize(true);
    TReference reference;
    QCOMPARE(label.width(), reference.Bitmap.TextWidth("AaBb"));
    QCOMPARE(label.height(), reference.Bitmap.TextHeight("Aa"));
    QVERIFY(label.height() < 2 * kLine);
    // A longer text resizes it again; a font change does not.
    label.SetText("Aa Bb Cc");
    QCOMPARE(label.width(), reference.Bitmap.TextWidth("Aa Bb Cc"));
    TFont big = WhiteFont();
    big.Height = 30;
    label.SetFont(big);
    QCOMPARE(label.width(), reference.Bitmap.TextWidth("Aa Bb Cc"));
  }

  void opaqueLabelsFillWithTheirColour() {
    TLabel32 label;
    Setup(label, "", TAlignment::taLeftJustify);
    label.SetColor(0x0000FF); // red as 0x00BBGGRR
    label.ValidateBuffer();
    QCOMPARE(label.Buffer().Pixel(0, 0), kRed);
    QCOMPARE(label.Buffer().Pixel(kWidth - 1, kHeight - 1), kRed);
  }

  void transparentWithoutParentKeepsTheBackground() {
    TLabel32 label;
    Setup(label, "A", TAlignment::taRightJustify);
    label.SetColor(0x0000FF);
    label.ValidateBuffer();
    label.SetColor(0x00FF00);
    label.SetTransparent(true);
    label.ValidateBuffer();
    QCOMPARE(label.Buffer().Pixel(0, kHeight - 1), kRed);
  }

  void transparentShowsWhatTheParentPaintsUnderneath() {
    // The parent: a green background with a blue square at (30, 30).
    class TParent : public QWidget {
    protected:
      void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(30, 30, 10, 10), Qt::blue);
      }
    } parent;
    parent.resize(200, 100);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::green);
    parent.setPalette(palette);
    auto* label = new TLabel32(&parent);
    label->setGeometry(20, 25, 60, 30);
    label->SetTransparent(true);
    label->ValidateBuffer();
    QCOMPARE(label->Buffer().Pixel(0, 0), TColor32(0xFF00FF00));
    QCOMPARE(label->Buffer().Pixel(15, 10), TColor32(0xFF0000FF)); // parent's (35, 35)
    QCOMPARE(label->Buffer().Pixel(25, 10), TColor32(0xFF00FF00)); // parent's (45, 35)
    // The same from inside a paint of the whole window.
    label->Invalidate();
    const QImage shown = parent.grab().toImage();
    QVERIFY(label->BufferValid());
    QCOMPARE(shown.pixel(35, 35), qRgb(0, 0, 255));
    QCOMPARE(shown.pixel(25, 30), qRgb(0, 255, 0));
  }

  void onPaintRunsLastWithTheFinishedBuffer() {
    TLabel32 label;
    int calls = 0;
    int inkSeen = 0;
    label.OnPaint = [&](TLabel32& Sender, TBitmap32& Buffer) {
      QCOMPARE(&Sender, &label);
      QCOMPARE(&Buffer, &label.Buffer());
      ++calls;
      inkSeen = InkedPixels(Buffer, 0, kHeight);
      Buffer.FillRectS(0, 0, 4, 4, kRed);
    };
    Setup(label, "Ab", TAlignment::taLeftJustify);
    QCOMPARE(calls, 1);
    QVERIFY(inkSeen > 20);
    QCOMPARE(label.Buffer().Pixel(1, 1), kRed);
    // Shown again without a change: no repaint.
    label.ValidateBuffer();
    QCOMPARE(calls, 1);
  }

  void aClickIsAPressAndAReleaseOverTheLabel() {
    TLabel32 label;
    label.resize(80, 20);
    int clicks = 0;
    label.OnClick = [&](const void* Sender) {
      QCOMPARE(Sender, static_cast<const void*>(&label));
      ++clicks;
    };
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(300, 5));
    QCOMPARE(clicks, 1);
    QTest::mouseClick(&label, Qt::RightButton);
    QCOMPARE(clicks, 1);
  }
};

ZEZAVO_WINDOW_TEST(TLabel32Test);
#include "Label32Test.moc"
