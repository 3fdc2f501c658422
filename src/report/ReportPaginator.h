// Lays out the pages of a report layout: the title bands once, then the master
// data bands, each page closed by its page footers; a stretching band that does
// not fit continues on the next page, split between the lines of its texts.
#pragma once

#include "report/LaidOutPage.h"
#include "report/ReportObjects.h"

#include <functional>

namespace fotarium {

std::vector<LaidOutPage> paginateReport(const std::vector<std::unique_ptr<ReportPage>>& layout,
                                        const std::function<void(ReportComponent&)>& beforePrint);

} // namespace fotarium
