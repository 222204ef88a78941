/*
 * Sets up signal catching before RunCli gets the arguments, program name left out.
 */
#include "Cli.h"

#include "port/StopSignals.h"

#include <iostream>

int main(int argc, char** argv)
{
    CatchStopSignals();
    return RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
