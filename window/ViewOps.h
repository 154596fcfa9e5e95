// Window operations whose two options are read from the window's check boxes through its view.
#pragma once

#include "run/BufferedOps.h"
#include "window/WindowView.h"

namespace dorvane {

// The window operations of a window drawn over the model: the options a run reads are the
// check boxes as the window shows them (the raw copy only where its box is enabled, in the
// archive mode); each window says how it shows what is pending.
class TViewOps : public TBufferedOps {
public:
    TViewOps(const TWindowView& view, const TRunner& runner) : TBufferedOps(runner), View(view) {}

    bool ShowAddr() final { return View.Checked(TControl::chkShowAddr); }
    bool RawCopy() final {
        return View.Checked(TControl::chkNoz) && View.Enabled(TControl::chkNoz);
    }

private:
    const TWindowView& View;
};

} // namespace dorvane
