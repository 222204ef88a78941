// korvane-cli ports: what --port can name on this machine now.
#include "CliCommands.h"
#include "CliText.h"

#include "adapters/Ports.h"

namespace {

void ListPortsPlugged(TCliRun& Run)
{
    std::vector<std::string> Problems;
    const std::vector<TPluggedPort> Ports = ListPorts(Problems);
    Run.Line("sim  the simulated bench");
    std::string Json = "[{\"name\": \"sim\", \"kind\": \"simulated bench\", \"detail\": \"\"}";
    for (const TPluggedPort& Port : Ports) {
        Run.Line(Port.Name + "  " + Port.Kind + (Port.Detail.empty() ? "" : ", " + Port.Detail));
        Json += ", {\"name\": " + JsonString(Port.Name) + ", \"kind\": " + JsonString(Port.Kind)
            + ", \"detail\": " + JsonString(Port.Detail) + "}";
    }
    if (Ports.empty())
        Run.Line("(no adapter, GPIO chip or parallel port is plugged)");
    Run.JsonField("ports", Json + "]");
    std::string Said;
    for (const std::string& Problem : Problems) {
        Run.Note(Problem);
        Said += (Said.empty() ? "" : ", ") + JsonString(Problem);
    }
    Run.JsonField("problems", "[" + Said + "]");
}

} // namespace

void AddPortsCommand(CLI::App& Root, TCliCommand& Chosen)
{
    AddCommand(Root, "ports",
        "Lists what --port can name now.\n"
        "USB adapters by kind, serial and bus position, GPIO chips, parallel ports, and the simulated bench.",
        Chosen, {"ports", TSimulatedBench::TDevice::None, false, {}, [](TCliRun& Run) { ListPortsPlugged(Run); }});
}
