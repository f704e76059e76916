/*
 * Runs CheckContentFolder on the real file system and turns its list of faults into printed lines
 * and an exit code.
 */
#include "app/ValidateContent.h"

#include <ostream>

#include "engine/core/QuoteText.h"
#include "engine/io/PosixFileSystem.h"
#include "gyrel/content/ContentCheck.h"

namespace gyrel::app {

int ValidateContent(const std::string& dir, std::ostream& out) {
  engine::PosixFileSystem files;
  const std::vector<ContentFault> faults = CheckContentFolder(dir, files);
  for (const ContentFault& f : faults) out << f.Line() << "\n";
  if (faults.empty()) {
    out << "gyrel: the content in " << engine::QuoteForMessage(dir) << " is sound\n";
    return 0;
  }
  // The count equals the fault lines printed above: one gives "1 fault", two give "2 faults".
  out << "gyrel: " << faults.size() << (faults.size() == 1 ? " fault" : " faults") << " in the content in "
      << engine::QuoteForMessage(dir) << "\n";
  return 2;
}

}  // namespace gyrel::app
