#pragma once
// The LinkedIn reply readers behind the company, job and search operations, reachable for
// tests and fuzzing. Not part of the public API.

#include <cstdint>

#include "social/linkedin/CloudLinkedInRecords.h"

namespace nephora {
class TJSONObject;
class TSecretMasker;
}  // namespace nephora

namespace nephora::linkedin::internal {

/// Fills C from a company reply.
void ReadCompanyInfo(const TJSONObject* O, TLinkedInCompany* C);
/// Fills J from a job reply.
void ReadJobInfo(const TJSONObject* O, TLinkedInJob* J);
/// The hits of a search reply: the list is replaced when the reply carries one, and its
/// "_total" goes to ResultCount when it is a number.
void ReadPeopleResults(const TSecretMasker& Client, const TJSONObject* Reply,
                       TPeopleResults* Results, std::int32_t& ResultCount);
void ReadCompanyResults(const TSecretMasker& Client, const TJSONObject* Reply,
                        TCompanyResults* Results, std::int32_t& ResultCount);
void ReadJobResults(const TSecretMasker& Client, const TJSONObject* Reply, TJobResults* Results,
                    std::int32_t& ResultCount);

}  // namespace nephora::linkedin::internal
