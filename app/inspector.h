// The headless front end's view of the tools, read straight from their state.
#pragma once

#include "host/ui/headless/inspector.h"

class app_inspector final : public headless_inspector {
 public:
  headless_tool tool(script_tool t) const override;
  headless_calc_view calc() const override;
  headless_clock_view clock() const override;
  headless_spool_view spooler() const override;
  int queued() const override;
};
