// The program's own date-range reports, as the report option screen starts
// them by report choice.
#include "reports/report_options.h"

namespace tk {

DateRangeReports dateRangeReports() {
  DateRangeReports reports;
  return reports;
}

}  // namespace tk
