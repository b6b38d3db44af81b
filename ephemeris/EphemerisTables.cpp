#include "ephemeris/EphemerisTables.h"

namespace ephemeris {

EphemerisTablesRecord EphemerisTables{};

}  // namespace ephemeris
