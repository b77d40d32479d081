/*
 * Reads PostgreSQL's framing from both directions of one connection to count the client's messages
 * and round trips, without changing any bytes. clientSent buffers client bytes until a whole
 * message is present: the untyped startup packets go to startupPacket, and later typed messages go
 * to clientMessage. serverSent buffers nothing: it keeps only the current header and how many body
 * bytes remain to skip, and it reports whether the bytes belong to any message other than 'A'. The
 * two sides meet through m_answered. answerDelivered sets it, and the client's next message clears
 * it and counts a round trip. An impossible length, or an encryption the server accepts, sets
 * m_opaque, after which only bursts are counted.
 */
#include "Conversation.h"

#include <QtEndian>

namespace pgrelay {

namespace {

// Request codes of the untyped packets a client may send first.
constexpr qint32 sslRequest = 80877103;
constexpr qint32 gssEncryptionRequest = 80877104;
constexpr qint32 cancelRequest = 80877102;
// Anything longer is no message a board sends: the stream is not the protocol as read.
constexpr qint32 longestMessage = 1 << 30;

// Reads a big-endian int32 starting at the given offset; callers check first that four bytes are
// there.
qint32 int32At(const QByteArray& bytes, qsizetype at)
{
    return qFromBigEndian<qint32>(bytes.constData() + at);
}

// A protocol string: UTF-8 up to its terminating zero byte.
QString cString(QByteArrayView body)
{
    // With no zero byte, the whole view is taken as the text.
    const qsizetype end = body.indexOf('\0');
    return QString::fromUtf8(end < 0 ? body : body.first(end));
}

// Letters that lead the trimmed text: "  deallocate all" gives "deallocate", and "(SELECT" gives
// an empty word.
QString firstWord(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    while (end < trimmed.size() && trimmed.at(end).isLetter())
        ++end;
    return trimmed.left(end);
}

} // namespace

// Adds each count, and appends the texts in order after the existing ones.
MessageCounts& MessageCounts::operator+=(const MessageCounts& more)
{
    roundTrips += more.roundTrips;
    simpleQueries += more.simpleQueries;
    parses += more.parses;
    binds += more.binds;
    executes += more.executes;
    syncs += more.syncs;
    prepares += more.prepares;
    deallocates += more.deallocates;
    texts += more.texts;
    return *this;
}

MessageCounts Conversation::clientSent(QByteArrayView bytes)
{
    MessageCounts counts;
    // Once opaque, the first non-empty burst after an answer counts as one round trip, whatever it
    // holds.
    if (m_opaque) {
        if (m_answered && !bytes.isEmpty()) {
            ++counts.roundTrips;
            m_answered = false;
        }
        return counts;
    }
    m_clientPending.append(bytes);
    qsizetype at = 0;
    while (at < m_clientPending.size()) {
        // The round trip is counted at the message's first byte, not when it is complete;
        // m_clientMessageBegun keeps a message split over several calls from being counted twice.
        if (!m_clientMessageBegun) {
            // Ending the session waits for nothing.
            const bool terminate = m_clientStarted && m_clientPending.at(at) == 'X';
            if (m_answered && !terminate) {
                ++counts.roundTrips;
                m_answered = false;
            }
            m_clientMessageBegun = true;
        }
        // Startup packets have no type byte, so their length is at offset 0; typed messages have
        // it at offset 1. For a typed message with length 4 at offset 0, lengthAt is 1 and end is
        // 5, so sliced(5) leaves an empty body.
        const qsizetype lengthAt = at + (m_clientStarted ? 1 : 0);
        if (m_clientPending.size() < lengthAt + 4)
            break;
        const qint32 length = int32At(m_clientPending, lengthAt);
        // A length below 4 cannot cover its own field; pending bytes are dropped and nothing is
        // parsed from then on.
        if (length < 4 || length > longestMessage) {
            m_opaque = true;
            m_clientPending.clear();
            return counts;
        }
        const qsizetype end = lengthAt + length;
        if (m_clientPending.size() < end)
            break;
        const QByteArrayView message(m_clientPending.constData() + at, end - at);
        if (m_clientStarted)
            clientMessage(message.at(0), message.sliced(5), counts);
        else
            startupPacket(message);
        at = end;
        m_clientMessageBegun = false;
    }
    // Drops the handled messages and keeps an incomplete tail for the next call.
    m_clientPending.remove(0, at);
    return counts;
}

void Conversation::startupPacket(QByteArrayView packet)
{
    if (packet.size() < 8)
        return;
    // The request code follows the packet's int32 length.
    const qint32 code = qFromBigEndian<qint32>(packet.data() + 4);
    // The server answers each encryption request with a single untyped byte, which serverSent must
    // then expect instead of a header. A cancel request leaves the client in startup; any other
    // code means typed messages follow.
    if (code == sslRequest || code == gssEncryptionRequest)
        ++m_singleByteAnswers;
    else if (code != cancelRequest)
        m_clientStarted = true;
}

void Conversation::clientMessage(char type, QByteArrayView body, MessageCounts& counts)
{
    switch (type) {
    case 'Q': {
        ++counts.simpleQueries;
        const QString text = cString(body);
        const QString word = firstWord(text);
        // PREPARE and DEALLOCATE are recognised only in simple queries, by their first word in any
        // case.
        if (word.compare(QLatin1String("PREPARE"), Qt::CaseInsensitive) == 0)
            ++counts.prepares;
        else if (word.compare(QLatin1String("DEALLOCATE"), Qt::CaseInsensitive) == 0)
            ++counts.deallocates;
        counts.texts.append(text);
        break;
    }
    case 'P': {
        ++counts.parses;
        // The statement's name, then its text.
        const qsizetype nameEnd = body.indexOf('\0');
        // The body holds the name, a zero byte, then the text. Without that zero byte an empty
        // text is still appended, so there is one entry for each Parse.
        counts.texts.append(nameEnd < 0 ? QString() : cString(body.sliced(nameEnd + 1)));
        break;
    }
    case 'B':
        ++counts.binds;
        break;
    case 'E':
        ++counts.executes;
        break;
    case 'S':
        ++counts.syncs;
        break;
    default:
        break;
    }
}

bool Conversation::serverSent(QByteArrayView bytes)
{
    if (m_opaque)
        return !bytes.isEmpty();
    bool answer = false;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (m_serverRemaining > 0) {
            // Skips body bytes without keeping them: with 10 remaining and 4 left in this call, 4
            // are taken and 6 carry over.
            const qsizetype taken = std::min<qint64>(m_serverRemaining, bytes.size() - at);
            at += taken;
            m_serverRemaining -= taken;
            answer = answer || m_serverType != 'A';
            continue;
        }
        const char byte = bytes.at(at++);
        // An owed single byte is expected only between messages, never inside a header.
        if (m_serverHeader.isEmpty() && m_singleByteAnswers > 0) {
            --m_singleByteAnswers;
            answer = true;
            // 'S' or 'G': what follows is encrypted.
            if (byte != 'N') {
                m_opaque = true;
                return true;
            }
            continue;
        }
        m_serverHeader.append(byte);
        if (m_serverHeader.size() == 1) {
            m_serverType = byte;
            answer = answer || byte != 'A';
        } else if (m_serverHeader.size() == 5) {
            // The length counts its own four bytes but not the type byte, so a length of 5 leaves
            // 1 body byte to skip.
            const qint32 length = int32At(m_serverHeader, 1);
            m_serverHeader.clear();
            if (length < 4 || length > longestMessage) {
                m_opaque = true;
                return true;
            }
            m_serverRemaining = length - 4;
        }
    }
    return answer;
}

} // namespace pgrelay
