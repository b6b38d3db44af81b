#include "EphemerisTables.h"

namespace ephemeris {

EphemerisTablesRecord EphemerisTables{};

}  // namespace ephemeris
