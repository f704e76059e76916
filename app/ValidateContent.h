#pragma once
// `gyrel --validate-content [--content-dir D]`: checks a content folder and
// prints every fault it finds, one a line, then a one-line summary.

#include <iosfwd>
#include <string>

namespace gyrel::app {

/// Checks the content folder `dir`; prints each fault and the summary to
/// `out`. Returns 0 when the folder is clean, 2 when it has any fault.
int ValidateContent(const std::string& dir, std::ostream& out);

}  // namespace gyrel::app
