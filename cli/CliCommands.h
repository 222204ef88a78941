#pragma once

#include "CliRig.h"
#include "CliRun.h"

#include <CLI/App.hpp>

#include <QImage>

#include <string>

// Each group's commands on the command line; the one the line names becomes
// Chosen once it is parsed. Their options live as long as Root.
void AddSpiCommands(CLI::App& Root, TCliCommand& Chosen);
void AddLcdCommands(CLI::App& Root, TCliCommand& Chosen);
void AddDecoderCommands(CLI::App& Root, TCliCommand& Chosen);
void AddDisplayCommands(CLI::App& Root, TCliCommand& Chosen);
void AddFlashCommands(CLI::App& Root, TCliCommand& Chosen, const TRigOptions& Rig);
void AddPortsCommand(CLI::App& Root, TCliCommand& Chosen);
// Reads the bench's file options from Rig once parsed.
void AddReplayCommand(CLI::App& Root, TCliCommand& Chosen, const TRigOptions& Rig);

// A group of commands ("flash") and one command of it; once the command line
// names the command, Chosen is Command.
CLI::App* AddGroup(CLI::App& Root, const std::string& Name, const std::string& Help);
CLI::App* AddCommand(
    CLI::App& Group, const std::string& Action, const std::string& Help, TCliCommand& Chosen, TCliCommand Command);

// The bytes of an input file of at most Most bytes, read before the port
// opens; Limit names the bound in the refusal.
std::vector<uint8_t> ReadInput(const std::string& Path, uint64_t Most, const std::string& Limit);
// A picture file in any format Qt reads, of at most 64 MiB, read before the
// port opens; one that is none is a usage error.
QImage ReadPictureInput(const std::string& Path);
