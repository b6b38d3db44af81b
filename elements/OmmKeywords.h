#pragma once
// The keywords of OMM's keyword forms (JSON, CSV, KVN), shared by their readers and writers.
// Internal to the elements library.

#include <string_view>

namespace elements::detail {

// The keywords of one set, in the catalogues' order.
inline constexpr const char* SetKeywords[] = {
    "OBJECT_NAME",    "OBJECT_ID",        "EPOCH",         "MEAN_MOTION",    "ECCENTRICITY",   "INCLINATION",
    "RA_OF_ASC_NODE", "ARG_OF_PERICENTER", "MEAN_ANOMALY", "EPHEMERIS_TYPE", "CLASSIFICATION_TYPE",
    "NORAD_CAT_ID",   "ELEMENT_SET_NO",   "REV_AT_EPOCH",  "BSTAR",          "MEAN_MOTION_DOT", "MEAN_MOTION_DDOT"};

// The metadata a reader checks where a form gives it, with the reason.
struct ExpectedValue {
    const char* Keyword;
    const char* Value;
    const char* Why;
};
inline constexpr ExpectedValue ExpectedMetadata[] = {
    {"CENTER_NAME", "EARTH", "SGP4 elements are geocentric"},
    {"REF_FRAME", "TEME", "SGP4 elements are given in TEME"},
    {"TIME_SYSTEM", "UTC", "SGP4 epochs are UTC"},
    {"MEAN_ELEMENT_THEORY", "SGP4", "only SGP4/SDP4 mean elements are read (SGP4-XP and others are different theories)"},
};

// The keywords whose value is text (a JSON string), not a number.
inline bool IsTextKeyword(std::string_view keyword)
{
    return keyword == "OBJECT_NAME" || keyword == "OBJECT_ID" || keyword == "EPOCH" || keyword == "CLASSIFICATION_TYPE";
}

}  // namespace elements::detail
