#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quorvant::cli {

inline constexpr int kMailTestConnected = 0;
inline constexpr int kMailTestUsage = 1;
inline constexpr int kMailTestNoConnection = 5;
inline constexpr int kMailTestAuthenticationFailed = 6;
inline constexpr int kMailTestTlsNotOffered = 7;

// quorvant-cli mail-test --smtp HOST[:PORT] [--smtp-user NAME] [--smtp-tls MODE]
// [--smtp-ca-file PATH]: the server test of the e-mail settings, with the password from the
// environment. Exit 0 connected (and authenticated), 5 no connection, 6 authentication failed.
int RunMailTest(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace quorvant::cli
