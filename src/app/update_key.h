#pragma once
// The minisign public key that update packages must be signed with: the base64 text of the
// public key file, set when building (TERRACE_UPDATE_PUBLIC_KEY). Empty in a build without one,
// which then does not update itself.

extern const char kUpdatePublicKey[];
