#pragma once
// The offline-earnings popup. Stands in until offline earnings are built: the payout burst
// closes it when a burst that is not ending the level is done.
#include "engine/core/component.h"

class Offline : public eng::Component {
    ENG_COMPONENT(Offline)
public:
    int closed = 0;  // how many times it was closed
    void Close();
    eng::Json Describe() const override { return {{"closed", closed}}; }
};
