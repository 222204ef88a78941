/*
 * Draws a recorded trace as a logic analyser would: a time ruler, one row per line, and three rows
 * of decoded bytes. The visible stretch is set by EndNs at the right edge and NsPerPixel, from
 * which SpanNs gives its length. Zoom changes both and asks for a repaint; paintEvent works out
 * the start time once and hands it to the three painting methods, so their columns agree. TimeToX
 * does the mapping from time to pixels for all of them.
 */
#include "WaveView.h"

#include "sim/Lines.h"
#include "sim/Trace.h"
#include "sim/TraceDecoder.h"

#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr int NameWidth = 48;
constexpr int RulerHeight = 22;
constexpr int RowHeight = 22;
constexpr int WaveHeight = 14;
constexpr int ByteRows = 3; // SI in frames, SO in frames, stream bytes
constexpr double MinNsPerPixel = 10;
constexpr double MaxNsPerPixel = 1e9;

const QColor Background(0x10, 0x14, 0x18);
const QColor Grid(0x30, 0x38, 0x40);
const QColor Wave(0x6C, 0xE0, 0x7A);
const QColor Command(0x5A, 0x9B, 0xE8);
const QColor Data(0xE8, 0xB0, 0x4A);
const QColor Reply(0xB0, 0x80, 0xE0);
const QColor Stream(0xE0, 0x60, 0x70);

// "1.2345 s" style: the unit fits the time, the decimals fit the step.
QString TimeText(double Ns, double Step)
{
    // Largest unit first; the test for 1 catches what is left, zero included. With a step of 200
    // us, 1.2344 s needs ceil(3.7) = 4 decimals.
    static const struct {
        double Ns;
        const char* Unit;
    } Units[] = {{1e9, "s"}, {1e6, "ms"}, {1e3, "us"}, {1, "ns"}};
    for (const auto& Unit : Units) {
        if (Ns >= Unit.Ns || Unit.Ns == 1) {
            const int Decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(Step / Unit.Ns))));
            return QString::number(Ns / Unit.Ns, 'f', Decimals) + QLatin1Char(' ') + QLatin1String(Unit.Unit);
        }
    }
    return {};
}

// A 1-2-5 step at least MinNs long.
double NiceStep(double MinNs)
{
    // For 900 the power of ten is 100; 100, 200 and 500 are too short, so the step is 1000.
    double Step = std::pow(10.0, std::floor(std::log10(MinNs)));
    for (double Factor : {1.0, 2.0, 5.0, 10.0})
        if (Step * Factor >= MinNs)
            return Step * Factor;
    // Reached only if rounding in the logarithm leaves even ten times the power too short.
    return Step * 10;
}

int RowTop(int Row)
{
    return RulerHeight + Row * RowHeight;
}
} // namespace

// The trace is held by reference and must outlive the view.
TWaveView::TWaveView(const TTrace& Trace, QWidget* Parent)
    : QWidget(Parent)
    , Trace(Trace)
{
    // Qt no longer clears the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize TWaveView::sizeHint() const
{
    return {800, minimumSizeHint().height()};
}

QSize TWaveView::minimumSizeHint() const
{
    return {300, RowTop(Line::Count + ByteRows) + 4};
}

uint64_t TWaveView::SpanNs() const
{
    // At least one pixel is counted, so the span stays above zero when the widget is narrower than
    // the name column.
    return static_cast<uint64_t>(std::max(1, width() - NameWidth) * NsPerPixel);
}

void TWaveView::Zoom(double Factor, int X)
{
    const int Offset = std::clamp(X - NameWidth, 0, std::max(1, width() - NameWidth));
    // Worked out in doubles, because the start is negative while EndNs is less than one span.
    const double Start = double(EndNs) - double(SpanNs());
    // The time at the pointer is noted before the scale changes and put back at the same offset
    // after. From start 0 at 1000 ns per pixel, offset 200 is 200000 ns; at 500 ns per pixel the
    // new start is 100000 ns.
    const double At = Start + Offset * NsPerPixel;
    // Clamped before the new start is worked out, so at either limit the view does not drift.
    NsPerPixel = std::clamp(NsPerPixel * Factor, MinNsPerPixel, MaxNsPerPixel);
    const double NewStart = At - Offset * NsPerPixel;
    // SpanNs already uses the new scale here. The floor of 0 is needed because a negative double
    // cannot be converted to an unsigned number.
    EndNs = static_cast<uint64_t>(std::max(0.0, NewStart + double(SpanNs())));
    update();
}

void TWaveView::wheelEvent(QWheelEvent* Event)
{
    Zoom(Event->angleDelta().y() > 0 ? 0.5 : 2.0, static_cast<int>(Event->position().x()));
    Event->accept();
}

int TWaveView::TimeToX(uint64_t TimeNs, uint64_t StartNs) const
{
    const double Offset = (double(TimeNs) - double(StartNs)) / NsPerPixel;
    // Times outside the window land just past its edges, which also keeps the value within int for
    // very distant ones.
    return NameWidth + static_cast<int>(std::clamp(Offset, -1.0, double(width())));
}

void TWaveView::paintEvent(QPaintEvent*)
{
    QPainter Paint(this);
    Paint.fillRect(rect(), Background);
    // Without the comparison the unsigned subtraction would wrap early in a trace.
    const uint64_t StartNs = EndNs > SpanNs() ? EndNs - SpanNs() : 0;
    PaintRuler(Paint, StartNs);
    PaintWaves(Paint, StartNs);
    PaintBytes(Paint, StartNs);
}

void TWaveView::PaintRuler(QPainter& Paint, uint64_t StartNs) const
{
    // Asks for at least 90 pixels between marks, to leave room for their labels.
    const double Step = NiceStep(NsPerPixel * 90);
    Paint.setPen(Grid);
    Paint.drawLine(NameWidth, RulerHeight - 1, width(), RulerHeight - 1);
    // Starts at the first multiple of the step in view, so marks stay on round times: start 2500
    // with step 1000 begins at 3000.
    for (double T = std::ceil(StartNs / Step) * Step; T <= double(StartNs + SpanNs()); T += Step) {
        const int X = TimeToX(static_cast<uint64_t>(T), StartNs);
        Paint.setPen(Grid);
        Paint.drawLine(X, RulerHeight - 6, X, height());
        Paint.setPen(Qt::lightGray);
        Paint.drawText(X + 3, RulerHeight - 8, TimeText(T, Step));
    }
}

// SO that no chip drives is drawn half-way and dashed, as analysers draw
// high impedance.
void TWaveView::PaintWaves(QPainter& Paint, uint64_t StartNs) const
{
    enum TState { Low, High, Open };
    const uint64_t Stop = StartNs + SpanNs();
    const size_t First = Trace.FirstAtOrAfter(StartNs);
    QPen OpenPen(Wave, 1, Qt::DashLine);
    for (unsigned Which = 0; Which < Line::Count; ++Which) {
        const int Top = RowTop(static_cast<int>(Which)) + (RowHeight - WaveHeight) / 2;
        const auto Y = [Top](TState State) {
            return State == High ? Top : State == Low ? Top + WaveHeight : Top + WaveHeight / 2;
        };
        const auto StateOf = [Which](uint8_t Lines) {
            // The open flag is tested first, since it overrides the level recorded for SO.
            if (Which == Line::SO && Line::Level(Lines, Line::SerialOutOpen))
                return Open;
            return Line::Level(Lines, Which) ? High : Low;
        };
        const auto Level = [&](int FromX, int ToX, TState State) {
            Paint.setPen(State == Open ? OpenPen : QPen(Wave));
            Paint.drawLine(FromX, Y(State), ToX, Y(State));
        };
        Paint.setPen(Qt::lightGray);
        Paint.drawText(4, Top + WaveHeight - 2, QLatin1String(Line::Names[Which]));
        // The state at the left edge is what the lines held before the first change in view.
        TState State = StateOf(Trace.LinesBefore(First));
        int X = NameWidth;
        // Changes that fall on one pixel column make one vertical stroke.
        int StrokeX = -1;
        for (size_t I = First; I < Trace.Size() && Trace.At(I).TimeNs <= Stop; ++I) {
            const TState Next = StateOf(Trace.At(I).Lines);
            if (Next == State)
                continue;
            const int ChangeX = TimeToX(Trace.At(I).TimeNs, StartNs);
            // Further changes on the same column draw nothing, but X and State still move on, so
            // the next level starts from the last of them.
            if (ChangeX != StrokeX) {
                Level(X, ChangeX, State);
                Paint.setPen(Wave);
                Paint.drawLine(ChangeX, Y(Low), ChangeX, Y(High));
                StrokeX = ChangeX;
            }
            X = ChangeX;
            State = Next;
        }
        // Runs the last state to the right edge; for a line with no change in view this is its
        // whole trace.
        Level(X, width(), State);
    }
}

void TWaveView::PaintBytes(QPainter& Paint, uint64_t StartNs) const
{
    const auto Bytes = DecodeWire(Trace, StartNs, StartNs + SpanNs());
    const char* const Names[ByteRows] = {"SI", "SO", "SDI"};
    for (int Row = 0; Row < ByteRows; ++Row) {
        Paint.setPen(Qt::lightGray);
        Paint.drawText(4, RowTop(Line::Count + Row) + RowHeight - 6, QLatin1String(Names[Row]));
    }
    const int TextWidth = Paint.fontMetrics().horizontalAdvance(QStringLiteral("00"));
    // Bytes narrower than their text merge into one bar per row.
    int Drawn[ByteRows] = {-1, -1, -1};
    const auto Box
        = [&](int Row, const TWireByte& Byte, uint8_t Value, const QColor& Colour, const char* Name = nullptr) {
              const int Left = TimeToX(Byte.StartNs, StartNs);
              // One pixel's worth of time is added to the end, and the box is at least 2 pixels
              // wide, so the shortest byte stays visible.
              const int Right = std::max(Left + 2, TimeToX(Byte.EndNs + static_cast<uint64_t>(NsPerPixel), StartNs));
              const bool Labelled = Right - Left > TextWidth + 4;
              // An unlabelled box that ends no further right than the last one in its row would
              // add nothing. Drawn starts at -1, so the first box is not skipped.
              if (!Labelled && Right <= Drawn[Row])
                  return;
              Drawn[Row] = Right;
              const QRect Area(Left, RowTop(Line::Count + Row) + 3, Right - Left, RowHeight - 6);
              Paint.setPen(Colour);
              Paint.setBrush(Labelled ? Qt::NoBrush : QBrush(Colour));
              Paint.drawRect(Area);
              if (!Labelled)
                  return;
              const QString Hex = QStringLiteral("%1").arg(Value, 2, 16, QLatin1Char('0')).toUpper();
              const QString Named = Name ? QStringLiteral("%1 %2").arg(Hex, QLatin1StringView(Name)) : Hex;
              // The name is shown only if it fits with more than 4 pixels to spare; otherwise the
              // hex value stands alone.
              Paint.drawText(
                  Area, Qt::AlignCenter, Paint.fontMetrics().horizontalAdvance(Named) + 4 < Area.width() ? Named : Hex);
          };
    for (const TWireByte& Byte : Bytes) {
        // A stream byte has only its outgoing value to show; any other fills both the SI and SO
        // rows.
        if (Byte.Kind == TWireByte::TKind::Stream) {
            Box(2, Byte, Byte.Out, Stream);
            continue;
        }
        // A name is looked up only for bytes with DC low, and only if CommandName is set.
        Box(0, Byte, Byte.Out, Byte.DC ? Data : Command, !Byte.DC && CommandName ? CommandName(Byte.Out) : nullptr);
        Box(1, Byte, Byte.In, Reply);
    }
    Paint.setBrush(Qt::NoBrush);
}
