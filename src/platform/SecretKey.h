#pragma once
// Sealing small secrets (stored FTP passwords) with a key that belongs to the user.
//
// The key is 32 random bytes, made on first use. Where the desktop's secret service
// runs it keeps the key; otherwise (and always once such a file exists) the key lives in
// $XDG_DATA_HOME/Tavrolin/secret.key (else ~/.local/share/Tavrolin/), mode 0600 in a
// 0700 folder. A sealed text is libsodium's secretbox of the secret under a random
// nonce, written as URL-safe Base64 without padding, so it can stand inside a location.

#include <optional>
#include <string>

namespace tavrolin {

// Raises EFileSystem when no key can be had (unwritable key folder).
std::string SealSecret(const std::string& Secret);
// The secret, or nothing when Sealed is damaged or was made with another key.
std::optional<std::string> OpenSealedSecret(const std::string& Sealed);

}  // namespace tavrolin
