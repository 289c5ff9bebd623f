// The three date-range detail reports: every record of the range in date
// and time order (key TKK1), one line each with its share of the listed
// total, then the number of listed records, their total, their average and
// their share of the whole file. DetailByCategoryAndDescription lists one
// category and one description (OP_CATG, OP_DESC of the option record),
// DetailByCategory one category with all its descriptions, and
// DetailAllCategories every record of the range. The report option screen
// starts them; the command line runs them too.
#pragma once

#include <cstddef>

#include "app/session.h"
#include "reports/detail_listing.h"
#include "reports/report_run.h"

namespace tk {

void DetailByCategoryAndDescription(Session& session);
void DetailByCategory(Session& session);
void DetailAllCategories(Session& session);

// The report for the frame and the command line. `linesKept`: how many
// selected records the first reading keeps (detail_listing.h).
ReportDefinition detailReport(DetailSelection selection, size_t linesKept = kDetailLinesKept);

}  // namespace tk
