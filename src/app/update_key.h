#pragma once
// The minisign public key that update packages must be signed with: the base64 text of the
// public key file. The application's executable takes it from the build setting
// TERRACE_UPDATE_PUBLIC_KEY and nowhere else; empty in a build without one, which then does not
// update itself.

const char* update_public_key();
