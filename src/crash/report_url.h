#ifndef LITE_CRASH_REPORT_URL_H_
#define LITE_CRASH_REPORT_URL_H_

#include <string>

#include "crash/annotation_stream.h"

namespace lite {

// The most characters one encoded query value takes: "guid" may come from
// the tag, and a request line servers refuse would lose the report.
inline constexpr size_t kMaxQueryValueLength = 256;

// The upload address: the service's base + "/submit", with the product,
// version and guid annotations as query parameters where they exist, each
// value encoded and bounded by kMaxQueryValueLength.
std::string BuildReportUrl(const std::string& base, const CrashAnnotations& annotations);
// Letters, digits and "-_.~" as they are; every other byte as "%XX". At
// most |max_length| characters: the value is cut before the first character
// (a whole UTF-8 sequence, all its escapes) that would not fit.
std::string PercentEncodeQueryValue(const std::string& value,
                                    size_t max_length = std::string::npos);

}  // namespace lite

#endif  // LITE_CRASH_REPORT_URL_H_
