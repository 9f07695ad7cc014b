// The headless front end's view of the tools, read straight from their state.
#pragma once

#include "host/ui/headless/tool_view.h"

class app_tool_view final : public headless_tool_view {
 public:
  headless_tool tool(script_tool t) const override;
  headless_calc_view calc() const override;
  headless_clock_view clock() const override;
  headless_spool_view spooler() const override;
  int queued() const override;
};
