#include "services/score.h"

namespace terrace {

// The configuration store is not part of this build yet; until it is, no token is configured
// and the environment variable is the only source.
std::optional<std::string> read_config_value(AppState&, const std::string&) { return std::nullopt; }

} // namespace terrace
