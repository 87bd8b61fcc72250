#include "platform/SecretKey.h"

// glib's headers use "signals" as a name, which Qt's headers define as a keyword.
#include <libsecret/secret.h>
#include <sodium.h>

#include "platform/AtomicFile.h"
#include "platform/FileRemoval.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrolin {

namespace {

using TKey = std::string;  // crypto_secretbox_KEYBYTES raw bytes

const SecretSchema* KeySchema()
{
    static const SecretSchema Schema = {
        "org.tavrolin.PasswordKey", SECRET_SCHEMA_NONE, {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &Schema;
}

std::string KeyFolder()
{
    std::string Data;
    if (const char* Value = std::getenv("XDG_DATA_HOME"); Value && Value[0] == '/')
        Data = Value;
    else if (const char* Home = std::getenv("HOME"); Home && Home[0] == '/')
        Data = std::string(Home) + "/.local/share";
    else
        throw EFileSystem(ProgramMessage("SNoKeyFolder"), ENOENT);
    return Data + "/Tavrolin";
}

std::string ToBase64(const std::string& Bytes)
{
    std::string Text(sodium_base64_encoded_len(Bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(Text.data(), Text.size(), reinterpret_cast<const unsigned char*>(Bytes.data()), Bytes.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    Text.resize(Text.size() - 1);  // the terminating zero
    return Text;
}

std::optional<std::string> FromBase64(const std::string& Text)
{
    std::string Bytes(Text.size(), '\0');
    std::size_t Length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(Bytes.data()), Bytes.size(), Text.data(), Text.size(),
                          nullptr, &Length, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
        return std::nullopt;
    Bytes.resize(Length);
    return Bytes;
}

std::string RandomKey()
{
    std::string Key(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(Key.data(), Key.size());
    return Key;
}

// The key file's contents, nothing when there is no file; raises when it is unsafe.
std::optional<TKey> ReadKeyFile(const std::string& Path)
{
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);  // a FIFO is refused, not waited on
    if (Fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        RaiseSystemError(errno);
    }
    struct stat Info;
    std::string Key(crypto_secretbox_KEYBYTES + 1, '\0');
    const bool Usable = ::fstat(Fd, &Info) == 0 && S_ISREG(Info.st_mode) && Info.st_uid == ::getuid() &&
                        (Info.st_mode & 077) == 0;
    const ssize_t Read = Usable ? ::read(Fd, Key.data(), Key.size()) : -1;
    ::close(Fd);
    if (!Usable || Read != ssize_t(crypto_secretbox_KEYBYTES))
        throw EFileSystem(ProgramMessage("SKeyNotPrivate", {Path}), EPERM);
    Key.resize(crypto_secretbox_KEYBYTES);
    return Key;
}

TKey KeyFromFile()
{
    const std::string Folder = KeyFolder();
    const std::string Path = Folder + "/secret.key";
    if (std::optional<TKey> Key = ReadKeyFile(Path))
        return *Key;
    CreateFolderPath(Folder, 0700);
    const TKey Key = RandomKey();
    try {
        WriteNewFile(Path, Key, 0600);
    } catch (const EFileSystem& Failure) {
        if (Failure.ErrorNumber != EEXIST)
            throw;
        return *ReadKeyFile(Path);  // another copy of the program made it first
    }
    return Key;
}

bool SecretServiceRuns()
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") && !std::getenv("XDG_RUNTIME_DIR"))
        return false;
    QDBusConnection Bus = QDBusConnection::sessionBus();
    return Bus.isConnected() && Bus.interface() &&
           Bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
}

std::optional<TKey> KeyFromSecretService()
{
    GError* Error = nullptr;
    gchar* Stored = secret_password_lookup_sync(KeySchema(), nullptr, &Error, "purpose", "stored passwords", nullptr);
    if (Error) {
        g_error_free(Error);
        return std::nullopt;
    }
    if (Stored) {
        std::optional<std::string> Key = FromBase64(Stored);
        secret_password_free(Stored);
        if (Key && Key->size() == crypto_secretbox_KEYBYTES)
            return Key;
        return std::nullopt;
    }
    const TKey Key = RandomKey();
    const std::string Text = ToBase64(Key);
    const gboolean Saved = secret_password_store_sync(KeySchema(), SECRET_COLLECTION_DEFAULT, "Tavrolin password key",
                                                      Text.c_str(), nullptr, &Error, "purpose", "stored passwords",
                                                      nullptr);
    if (Error)
        g_error_free(Error);
    return Saved ? std::optional<TKey>(Key) : std::nullopt;
}

const TKey& UserKey()
{
    static std::mutex Lock;
    static std::optional<TKey> Key;
    static std::string KeyOfFolder;  // a test may move XDG_DATA_HOME between uses
    std::lock_guard Guard(Lock);
    if (Key && KeyOfFolder == KeyFolder())
        return *Key;
    Key.reset();
    KeyOfFolder = KeyFolder();
    if (sodium_init() < 0)
        throw EFileSystem(ProgramMessage("SNoCryptography"), EIO);
    // A key file, once made, stays the key: a secret service that appears later must not
    // make the passwords sealed before unreadable.
    const std::string Path = KeyFolder() + "/secret.key";
    if (std::optional<TKey> FromFile = ReadKeyFile(Path))
        Key = FromFile;
    else if (SecretServiceRuns())
        Key = KeyFromSecretService();
    if (!Key)
        Key = KeyFromFile();
    return *Key;
}

}  // namespace

std::string SealSecret(const std::string& Secret)
{
    const TKey& Key = UserKey();
    std::string Box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + Secret.size(), '\0');
    auto* Nonce = reinterpret_cast<unsigned char*>(Box.data());
    randombytes_buf(Nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(Nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(Secret.data()),
                          Secret.size(), Nonce, reinterpret_cast<const unsigned char*>(Key.data()));
    return ToBase64(Box);
}

std::optional<std::string> OpenSealedSecret(const std::string& Sealed)
{
    const std::optional<std::string> Box = FromBase64(Sealed);
    if (!Box || Box->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    const TKey& Key = UserKey();
    const auto* Nonce = reinterpret_cast<const unsigned char*>(Box->data());
    std::string Secret(Box->size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(Secret.data()), Nonce + crypto_secretbox_NONCEBYTES,
                                   Box->size() - crypto_secretbox_NONCEBYTES, Nonce,
                                   reinterpret_cast<const unsigned char*>(Key.data())) != 0)
        return std::nullopt;
    return Secret;
}

}  // namespace tavrolin
