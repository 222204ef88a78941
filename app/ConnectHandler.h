#pragma once

#include "HandlerEdge.h"
#include "Main.h"

template <typename TSender, typename TSignal>
void TfrmMain::Connect(TSender* Sender, TSignal Signal, void (TfrmMain::*Handler)())
{
    connect(Sender, Signal, this, HandlerEdge(this, [this, Handler] { (this->*Handler)(); }));
}
