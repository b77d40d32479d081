/*
 * Limits how many copies of one program run at once by using a lock file in a private per-user
 * folder. Bytes 0-7 of the file hold the last registered window handle and the count of copies,
 * and each of the 64 bytes after them is a slot that a running copy keeps locked through its own
 * descriptor. check serialises on a lock over the header, counts the locked slots, and then either
 * takes a free slot and writes its handle and the count, or unlocks and asks the stored window
 * over a local socket to raise itself. A registered copy can listen on the socket named after its
 * handle, and release frees its slot and rewrites the count. The free functions keep one guard per
 * process.
 */
#include "platform/InstanceGuard.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr off_t kBlockSize = 8;
constexpr int kSlotCount = 64;
constexpr char kRaiseRequest[] = "raise\n";
// "/velora-" + SHA-1 hex + "-" + the largest 32-bit handle + ".sock"
constexpr qsizetype kLongestSocketName = 8 + 40 + 1 + 10 + 5;

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool fitsSocketAddress(const QByteArray& path)
{
    // The comparison is strict so that sun_path keeps room for the terminating NUL.
    return path.size() < qsizetype(sizeof(sockaddr_un::sun_path));
}

// Open-file-description locks: they belong to the guard's own descriptor, so they conflict even
// between guards of one process, and closing some other descriptor of the file keeps them.
struct flock lockRange(short type, off_t start, off_t length)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
}

bool setLock(int fd, short type, off_t start, off_t length, bool wait)
{
    struct flock lock = lockRange(type, start, length);
    int result;
    do {
        // Retries when a signal interrupts the call; wait selects the blocking form, which returns
        // only once the range is granted.
        result = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
    } while (result == -1 && errno == EINTR);
    return result == 0;
}

off_t slotOffset(int slot)
{
    // Slot bytes follow the 8-byte header: slot 0 is byte 8 and slot 63 is byte 71.
    return kBlockSize + slot;
}

// Holds the block's own bytes locked, which admits one copy at a time to check-and-register.
class SerialisedAccess
{
public:
    // Blocks until no other copy holds the header, so reading the slots and writing the block
    // happen as one step.
    explicit SerialisedAccess(int fd) : m_fd(fd), m_held(setLock(fd, F_WRLCK, 0, kBlockSize, true)) {}
    ~SerialisedAccess() { unlock(); }
    SerialisedAccess(const SerialisedAccess&) = delete;
    SerialisedAccess& operator=(const SerialisedAccess&) = delete;

    bool held() const { return m_held; }
    void unlock()
    {
        if (m_held)
            setLock(m_fd, F_UNLCK, 0, kBlockSize, false);
        m_held = false;
    }

private:
    int m_fd;
    bool m_held;
};

struct LiveSlots
{
    int count = 0;
    int firstFree = -1;
};

// Slots locked through other descriptors belong to copies that still run.
LiveSlots liveSlots(int fd)
{
    LiveSlots live;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        struct flock lock = lockRange(F_WRLCK, slotOffset(slot), 1);
        // F_OFD_GETLK leaves l_type as F_UNLCK when a write lock would be granted, so any other
        // value means some other descriptor holds that slot. Example: with slots 0 and 2 held,
        // count is 2 and firstFree is 1.
        if (::fcntl(fd, F_OFD_GETLK, &lock) == -1)
            throw InstanceBlockError(systemErrorText(errno));
        if (lock.l_type != F_UNLCK)
            ++live.count;
        else if (live.firstFree < 0)
            live.firstFree = slot;
    }
    return live;
}

struct BlockFields
{
    quint32 windowHandle = 0;
    qint32 instanceCount = 0;
};

BlockFields readBlock(int fd)
{
    uchar bytes[kBlockSize] = {};
    // A new, empty file reads short and yields zero for the handle and zero for the count.
    if (::pread(fd, bytes, sizeof bytes, 0) != qsizetype(sizeof bytes))
        return {};
    return {qFromLittleEndian<quint32>(bytes), qFromLittleEndian<qint32>(bytes + 4)};
}

bool writeBlock(int fd, const BlockFields& fields)
{
    uchar bytes[kBlockSize];
    qToLittleEndian(fields.windowHandle, bytes);
    qToLittleEndian(fields.instanceCount, bytes + 4);
    return ::pwrite(fd, bytes, sizeof bytes, 0) == qsizetype(sizeof bytes);
}

bool isUsableRuntimeFolder(const QByteArray& path)
{
    struct stat info;
    // Accepted only when the path is absolute, is a directory owned by the effective user, has no
    // group or other permission bits, is writable and searchable, and leaves room for the longest
    // socket name.
    return path.startsWith('/') && ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0 &&
           ::access(path.constData(), W_OK | X_OK) == 0 &&
           fitsSocketAddress(path + QByteArray(kLongestSocketName, 'x'));
}

} // namespace

QString instanceBlockName(const QString& programPath)
{
    // Dropping the slashes turns a path like /usr/bin/app into usrbinapp.
    return QString(programPath).remove(QLatin1Char('/'));
}

QString currentProgramBlockName()
{
    char path[PATH_MAX + 1];
    const ssize_t length = ::readlink("/proc/self/exe", path, PATH_MAX);
    if (length == -1)
        throw InstanceBlockError(systemErrorText(errno));
    // readlink does not terminate the buffer, so only length bytes are used.
    return instanceBlockName(QFile::decodeName(QByteArray(path, length)));
}

QString instanceGuardFolder()
{
    const QByteArray runtimeFolder = qgetenv("XDG_RUNTIME_DIR");
    if (isUsableRuntimeFolder(runtimeFolder))
        return QFile::decodeName(runtimeFolder);
    // The fallback is a per-user folder under /tmp, named after the effective user id.
    return privateUserFolder(QStringLiteral("/tmp/velora-guard-%1").arg(::geteuid()));
}

// The fallback sits in a folder every user can write to: one that someone else made, or opened to others, is
// never used, since its blocks and sockets could then be replaced under us.
QString privateUserFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // chmod sets exactly 0700 on a new folder, whatever the umask removed.
    if (::mkdir(name.constData(), 0700) == 0)
        ::chmod(name.constData(), 0700);
    else if (errno != EEXIST)
        throw InstanceBlockError(systemErrorText(errno));
    struct stat info;
    // lstat does not follow links, so a symbolic link planted at the path fails the directory test
    // below.
    if (::lstat(name.constData(), &info) == -1)
        throw InstanceBlockError(systemErrorText(errno));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        throw InstanceBlockError(QStringLiteral("%1 is not a private folder of this user").arg(path));
    return path;
}

// Hashing the block name gives a fixed 40-character hex part, which keeps every file name as long
// as kLongestSocketName allows for.
InstanceGuard::InstanceGuard(QString blockName, QString folder)
    : m_filePrefix(
          folder + QStringLiteral("/velora-") +
          QString::fromLatin1(QCryptographicHash::hash(blockName.toUtf8(), QCryptographicHash::Sha1).toHex()))
{
}

InstanceGuard::~InstanceGuard()
{
    release();
}

bool InstanceGuard::check(quint32 windowHandle, int maxInstances)
{
    // A guard that already holds a slot is not refused again.
    if (isRegistered())
        return false;
    if (m_fd < 0) {
        const QByteArray path = QFile::encodeName(m_filePrefix + QStringLiteral(".block"));
        // The file is created with O_EXCL at 0600; O_NOFOLLOW makes a symbolic link fail to open.
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd == -1 && errno == EEXIST) {
            m_fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
            if (m_fd == -1)
                return true; // a block that is there but not ours to open: refused, silently
        }
        if (m_fd == -1)
            throw InstanceBlockError(systemErrorText(errno));
    }

    SerialisedAccess serialised(m_fd);
    if (!serialised.held())
        throw InstanceBlockError(systemErrorText(errno));
    const LiveSlots live = liveSlots(m_fd);
    const BlockFields stored = readBlock(m_fd);
    // The slot lock is taken without waiting, so it fails when some other descriptor raced into
    // the same slot. Example: with maxInstances 1 and one copy running, count is 1 and the new
    // copy is refused.
    if (live.count < maxInstances && live.firstFree >= 0 &&
        setLock(m_fd, F_WRLCK, slotOffset(live.firstFree), 1, false)) {
        // The count written includes the slot just taken; on failure that slot is freed again
        // before the error is raised.
        if (!writeBlock(m_fd, {windowHandle, live.count + 1})) {
            const int error = errno;
            setLock(m_fd, F_UNLCK, slotOffset(live.firstFree), 1, false);
            throw InstanceBlockError(systemErrorText(error));
        }
        // No copy is left to answer on a socket of a crashed one.
        if (live.count == 0 && stored.windowHandle != 0 && stored.windowHandle != windowHandle)
            QFile::remove(socketPath(stored.windowHandle));
        m_slot = live.firstFree;
        m_windowHandle = windowHandle;
        return false;
    }
    // The header is unlocked before connecting, so other copies are not held up while the socket
    // is tried.
    serialised.unlock();
    // The handle asked is the one stored by the copy that registered last.
    askToRaise(stored.windowHandle);
    return true;
}

void InstanceGuard::release()
{
    delete m_listener.data();
    if (isRegistered()) {
        SerialisedAccess serialised(m_fd);
        // The header is held while the slot is freed and the copies are recounted, so the count
        // written matches the slots still locked.
        setLock(m_fd, F_UNLCK, slotOffset(m_slot), 1, false);
        m_slot = -1;
        try {
            BlockFields fields = readBlock(m_fd);
            fields.instanceCount = liveSlots(m_fd).count;
            writeBlock(m_fd, fields);
        } catch (const InstanceBlockError&) {
            // The next check counts the live copies afresh.
        }
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

qint32 InstanceGuard::instanceCount() const
{
    // The count is read through a separate descriptor, which leaves the guard's locks in place; it
    // is 0 when the file is missing or short.
    QFile block(m_filePrefix + QStringLiteral(".block"));
    if (!block.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = block.read(kBlockSize);
    return bytes.size() == kBlockSize ? qFromLittleEndian<qint32>(bytes.constData() + 4) : 0;
}

bool InstanceGuard::listenForRaiseRequests(std::function<void()> raiseWindow, QObject* parent)
{
    if (!isRegistered())
        return false;
    delete m_listener.data();
    auto listener = std::make_unique<QLocalServer>(parent);
    const QString path = socketPath(m_windowHandle);
    // Removes a socket file left at this path, so that listen can bind to it.
    QLocalServer::removeServer(path);
    if (!listener->listen(path))
        return false;
    QLocalServer* server = listener.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [server, raiseWindow] {
        while (QLocalSocket* peer = server->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            const auto answer = [peer, raiseWindow] {
                // Waits for a whole line; the readyRead connection calls this again as more bytes
                // arrive.
                if (!peer->canReadLine())
                    return;
                // readLine(64) reads at most 63 characters; only an exact "raise\n" raises the
                // window, and the peer is dropped either way.
                const bool asked = peer->readLine(64) == kRaiseRequest;
                peer->disconnectFromServer();
                if (asked)
                    raiseWindow();
            };
            QObject::connect(peer, &QLocalSocket::readyRead, peer, answer);
            // Handles a line that was already buffered before the readyRead connection existed.
            answer();
        }
    });
    m_listener = listener.release();
    return true;
}

QString InstanceGuard::socketPath(quint32 windowHandle) const
{
    // Example: handle 1234 gives the prefix followed by -1234.sock.
    return m_filePrefix + QLatin1Char('-') + QString::number(windowHandle) + QStringLiteral(".sock");
}

// Needs no application object: a refused copy ends before one exists.
void InstanceGuard::askToRaise(quint32 windowHandle) const
{
    const QByteArray path = QFile::encodeName(socketPath(windowHandle));
    // Handle 0 means no copy has registered; the length check keeps the memcpy inside sun_path,
    // and the zeroed address keeps it NUL-terminated.
    if (windowHandle == 0 || !fitsSocketAddress(path))
        return;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), path.size());
    // The socket is non-blocking, so a connect that cannot finish at once simply fails.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd == -1)
        return;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        // Unanswered, the other copy just stays where it is: nothing to report.
        [[maybe_unused]] const ssize_t sent =
            ::send(fd, kRaiseRequest, sizeof kRaiseRequest - 1, MSG_NOSIGNAL);
    }
    ::close(fd);
}

namespace {

std::unique_ptr<InstanceGuard>& processGuard()
{
    static std::unique_ptr<InstanceGuard> guard;
    return guard;
}

} // namespace

bool CheckPreviousInstance(quint32 windowHandle, int maxInstances)
{
    // Replacing the guard destroys any earlier one, which releases its slot before the new check.
    processGuard() = std::make_unique<InstanceGuard>(currentProgramBlockName());
    return processGuard()->check(windowHandle, maxInstances);
}

void ReleaseInstance()
{
    // Destroying the guard releases its slot, listener and descriptor.
    processGuard().reset();
}

bool ListenForRaiseRequests(std::function<void()> raiseWindow, QObject* parent)
{
    // Returns false when CheckPreviousInstance has not made a guard.
    return processGuard() && processGuard()->listenForRaiseRequests(std::move(raiseWindow), parent);
}

} // namespace platform
