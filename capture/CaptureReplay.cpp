#include "CaptureReplay.h"

namespace {

// Lines nobody drives rest as the bus idles: chip enable, reset and D/C high.
constexpr uint8_t RestingLines = 1u << Line::CE | 1u << Line::RES | 1u << Line::DC | 1u << Line::SO | 1u << Line::DREQ;
constexpr unsigned StopCheckInterval = 1u << 16;

class TReplay {
public:
    TReplay(TVcdReader& Reader, TDeviceModel& Model, const TReplayOptions& Options)
        : Reader(Reader)
        , Model(Model)
        , Options(Options)
        , Lines(Reader.ReadHeader(), Options.Choices, Options.Required)
    {
        for (unsigned Which = 0; Which < Line::Count; ++Which)
            if (const auto& Source = Lines.Source(Which))
                BySignal.resize(std::max(BySignal.size(), Source->Signal + 1));
        for (unsigned Which = 0; Which < Line::Count; ++Which)
            if (const auto& Source = Lines.Source(Which))
                BySignal[Source->Signal].push_back(Which);
        for (unsigned Which = 0; Which < Line::Count; ++Which)
            if (Line::Level(Options.Listens & Line::OutputMask, Which) && !Lines.Source(Which))
                Summary.Taken.push_back(
                    {0, std::string("no ") + Line::Names[Which] + " in the capture: taken as high", false});
    }

    TReplaySummary Run()
    {
        if (Options.PowersOn)
            Model.PowerOn(Options.OffsetNs);
        Model.ListenForReplayNotes([this](TReplayNote Note) { Noted(std::move(Note)); });
        // A capture refused half-way leaves the chip going on as a live one.
        struct TDeaf {
            TDeviceModel& Model;
            bool Ended = false;
            ~TDeaf()
            {
                Model.ListenForReplayNotes(nullptr);
                if (!Ended)
                    Model.ReplayEnds(0);
            }
        } Deaf{Model};
        uint64_t Countdown = StopCheckInterval;
        bool Ended = false;
        while (!Ended) {
            TVcdReader::TEvent Event = TVcdReader::TEvent::End;
            try {
                Event = Reader.Next();
            } catch (const TCaptureStopped&) {
                Summary.Stopped = true;
                break;
            }
            if (Event == TVcdReader::TEvent::Change) {
                Take(Reader.Signal(), Reader.Value());
                continue;
            }
            const uint64_t Next = Event == TVcdReader::TEvent::Time ? Reader.TimeNs() : UINT64_MAX;
            // Levels before the first time given are those at it.
            if ((Next != Time || Event == TVcdReader::TEvent::End) && (Started || Taken))
                Settle();
            Ended = Event == TVcdReader::TEvent::End || Next > Options.ToNs;
            if (!Ended)
                Time = Next;
            else if (Event == TVcdReader::TEvent::Time)
                Time = Options.ToNs;
            if (--Countdown == 0) {
                Countdown = StopCheckInterval;
                if (Options.Stop && Options.Stop()) {
                    Summary.Stopped = true;
                    break;
                }
            }
        }
        // A stop asked as the capture ended: what was made of it may be
        // short of it (sound not made), so it is no whole replay.
        if (Options.Stop && Options.Stop())
            Summary.Stopped = true;
        // Definitions alone (a session with no logic data) replay nothing.
        if (!Started && !Summary.Stopped)
            throw TCaptureError(Reader.Line(), "the capture holds no samples of its lines: nothing to replay");
        const uint64_t End = std::min(Time, Options.ToNs);
        OpenWindow(End);
        Model.TimePassed(Options.OffsetNs + End);
        Model.ReplayEnds(Options.OffsetNs + End);
        Deaf.Ended = true;
        Summary.EndNs = End;
        return Summary;
    }

private:
    // A value for each line that follows the signal; x and z keep the level.
    void Take(size_t Signal, std::string_view Value)
    {
        Taken = true;
        if (Signal >= BySignal.size() || Value.empty())
            return;
        for (unsigned Which : BySignal[Signal]) {
            const TLineSource& Source = *Lines.Source(Which);
            const int Length = static_cast<int>(Value.size());
            // A short vector value is extended left with 0, or with x or z.
            const char Bit = Source.Position < Length ? Value[size_t(Length - 1 - Source.Position)]
                                                      : (Value.front() == '1' ? '0' : Value.front());
            if (Bit != '0' && Bit != '1') {
                ++Summary.UnknownValues;
                Known &= uint8_t(~(1u << Which));
                continue;
            }
            Known |= uint8_t(1u << Which);
            const bool High = (Bit == '1') != Source.Inverted;
            Levels = High ? uint8_t(Levels | 1u << Which) : uint8_t(Levels & ~(1u << Which));
        }
    }

    void OpenWindow(uint64_t At)
    {
        if (WindowOpen || At < Options.FromNs)
            return;
        WindowOpen = true;
        if (Options.WindowOpens)
            Options.WindowOpens();
    }

    // The levels of one capture time reach the chip together.
    void Settle()
    {
        const uint64_t At = Options.OffsetNs + Time;
        OpenWindow(Time);
        const uint8_t Outputs = Levels & Line::OutputMask;
        if (!Started) {
            Started = true;
            Summary.FirstNs = Time;
            Model.Connected(At, Outputs);
            Applied = Outputs;
            if (Options.Lines) {
                LastShown = Shown(At);
                Options.Lines->Start(At, LastShown);
            }
            return;
        }
        const bool ClockRose = !Line::Level(Applied, Line::SCL) && Line::Level(Outputs, Line::SCL);
        const bool Sampled = ClockRose && !Line::Level(Outputs, Line::CE);
        if (Line::Level(Outputs & ~Applied, Line::CE))
            SerialOutParted = false;
        // The level the chip drives as the clock rises, before the edge.
        const TDrive SerialOutDrive = Sampled ? Model.SerialOutDrive(At) : TDrive::Open;
        const bool ModelSerialOut = SerialOutDrive == TDrive::Known && Model.SerialOut(At);
        const std::string Meaning = SerialOutDrive == TDrive::Known ? Model.SerialOutMeaning() : std::string();
        if (Sampled && SerialOutDrive != TDrive::Open && Captured(Line::SO))
            Model.SerialOutSeen(At, Line::Level(Levels, Line::SO));
        if (Outputs != Applied) {
            Model.LinesChanged(At, Outputs);
            ++Summary.Changes;
            Applied = Outputs;
        } else {
            Model.TimePassed(At);
        }
        if (SerialOutDrive == TDrive::Known)
            Compare(Line::SO, ModelSerialOut, Meaning);
        if (Model.DataRequestDrive(At) == TDrive::Known)
            Compare(Line::DREQ, Model.DataRequest(At), {});
        if (Options.Lines) {
            const uint8_t Now = Shown(At);
            if (Now != LastShown)
                Options.Lines->Change(At, Now);
            LastShown = Now;
        }
    }

    // The seven lines as the analyser shows them: inputs as captured, SO
    // marked where the chip leaves it open.
    uint8_t Shown(uint64_t At)
    {
        uint8_t Now = Applied;
        for (unsigned Input : {Line::SO, Line::DREQ}) {
            const bool High = Lines.Source(Input) ? Line::Level(Levels, Input)
                                                  : (Input == Line::SO ? Model.SerialOut(At) : Model.DataRequest(At));
            Now |= uint8_t((High ? 1u : 0u) << Input);
        }
        if (Model.SerialOutDrive(At) == TDrive::Open)
            Now |= 1u << Line::SerialOutOpen;
        return Now;
    }

    bool Captured(unsigned Which) const { return Lines.Source(Which) && Line::Level(Known, Which); }

    // SO parts once a frame, DREQ once a run, from where it starts.
    void Compare(unsigned Which, bool ModelLevel, const std::string& What)
    {
        if (!Captured(Which) || !WindowOpen)
            return;
        const bool Level = Line::Level(Levels, Which);
        bool& Parted = Which == Line::SO ? SerialOutParted : DataRequestParted;
        if (Level == ModelLevel) {
            if (Which == Line::DREQ)
                Parted = false;
            return;
        }
        if (Parted)
            return;
        Parted = true;
        Disagreed({Which, Time, Level, What});
    }

    void Disagreed(TDisagreement Disagreement)
    {
        ++Summary.Disagreements;
        if (Summary.First.size() < Options.MostDisagreementsKept)
            Summary.First.push_back(std::move(Disagreement));
    }

    // What the chip says of the capture, at capture time.
    void Noted(TReplayNote Note)
    {
        Note.TimeNs -= std::min(Note.TimeNs, Options.OffsetNs);
        if (!Note.Disagrees)
            Summary.Taken.push_back(std::move(Note));
        else if (WindowOpen)
            Disagreed({Line::Count, Note.TimeNs, false, std::move(Note.Text)});
    }

    TVcdReader& Reader;
    TDeviceModel& Model;
    const TReplayOptions& Options;
    TCaptureLines Lines;
    std::vector<std::vector<unsigned>> BySignal;
    TReplaySummary Summary;
    uint8_t Levels = RestingLines & ~(1u << Line::SO | 1u << Line::DREQ);
    uint8_t Known = 0;
    uint8_t Applied = 0;
    uint8_t LastShown = 0;
    uint64_t Time = 0;
    bool Started = false;
    bool Taken = false;
    bool WindowOpen = false;
    bool SerialOutParted = false;
    bool DataRequestParted = false;
};

} // namespace

TReplaySummary ReplayCapture(TVcdReader& Reader, TDeviceModel& Model, const TReplayOptions& Options)
{
    return TReplay(Reader, Model, Options).Run();
}
