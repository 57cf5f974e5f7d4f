// The one set of process-wide values the application fills.
#include "framework/core/AppProcessValues.h"

namespace vortan {

AppProcessValues& GetAppProcessValues() {
  static AppProcessValues values;
  return values;
}

}  // namespace vortan
