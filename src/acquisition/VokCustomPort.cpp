/*
 * Reply handling shared by both port kinds. Receive chooses end-of-text or line framing over the
 * subclass's receive source and remembers the result in lastRec_. Query and QueryBinary build on
 * Send and Receive, and then cut the echo and the line terminators from the reply. EnumeratePorts
 * and CreatePort merge and choose between the two port kinds.
 */
#include "acquisition/VokCustomPort.h"

#include <algorithm>

#include "acquisition/VokCOM.h"
#include "acquisition/VokComD2XX.h"

namespace ordexa {

namespace {

// Removes the echoed command from the front of the reply.
void stripEcho(std::string& reply, const std::string& filteredCommand) {
    // Only an exact prefix is removed; the command has had the ignoreInRespond characters deleted,
    // like the reply, so the two can match.
    if (!filteredCommand.empty() && reply.compare(0, filteredCommand.size(), filteredCommand) == 0)
        reply.erase(0, filteredCommand.size());
}

} // namespace

std::string TVokCustomPort::Receive(int timeoutFirst, int timeoutNext, int expectedLineCount) {
    // End-of-text framing is used only when a wait is requested, so Received, with both time-outs
    // zero, always takes the line path.
    if (useETXchar && (timeoutFirst != 0 || timeoutNext != 0))
        lastRec_ = receiveETX(source(), timeoutFirst, timeoutNext, ETXchar);
    else
        lastRec_ = receiveLines(source(), timeoutFirst, timeoutNext, expectedLineCount, ignoreInRespond);
    return lastRec_;
}

std::string TVokCustomPort::Query(std::string_view command, int timeoutFirst, int timeoutNext,
                                  int expectedLineCount, bool localEcho) {
    // Drains input already waiting by receiving with zero time-outs until a call returns nothing,
    // so the reply cannot include leftovers.
    while (!Received().empty()) {
    }
    // Every CR in an echoed command adds one echoed line: "A\rB\r" raises the expected count by 2.
    if (localEcho)
        expectedLineCount += static_cast<int>(std::count(command.begin(), command.end(), '\r'));
    Send(command);
    std::string reply = Receive(timeoutFirst, timeoutNext, expectedLineCount);
    const std::string filtered = deleteChars(std::string(command), ignoreInRespond);
    // A leading LF is dropped before the echo is stripped, so the echo's prefix match starts at
    // the reply's first character.
    if (expectedLineCount > 0 && !reply.empty() && reply.front() == '\n')
        reply.erase(0, 1);
    if (localEcho)
        stripEcho(reply, filtered);
    // At most one LF and then one CR are removed from the end: "12.5\r\n" becomes "12.5".
    if (!reply.empty() && reply.back() == '\n')
        reply.pop_back();
    if (!reply.empty() && reply.back() == '\r')
        reply.pop_back();
    lastRec_ = reply;
    return reply;
}

std::string TVokCustomPort::QueryBinary(std::string_view command, int timeoutFirst, int timeoutNext,
                                        bool localEcho) {
    if (timeoutFirst < 0)
        timeoutFirst = defaultTimeoutFirst;
    if (timeoutNext < 0)
        timeoutNext = defaultTimeoutNext;
    // Pending input is not drained here as in Query; the subclass hook decides what to discard.
    beforeBinarySend();
    Send(command);
    std::string reply = Receive(timeoutFirst, timeoutNext, 0);
    if (localEcho)
        stripEcho(reply, deleteChars(std::string(command), ignoreInRespond));
    lastRec_ = reply;
    return reply;
}

void TVokCustomPort::SaveSetup(const std::filesystem::path&, const std::string&) const {}
void TVokCustomPort::LoadSetup(const std::filesystem::path&, const std::string&) {}

int TVokCustomPort::EnumeratePorts(std::vector<std::string>& ports) {
    ports.clear();
    std::vector<std::string> found;
    // A kind that cannot be listed adds one placeholder entry, which the returned count includes.
    if (TVokCOM::EnumeratePorts(found) < 0)
        ports.push_back("< COM ports not ready >");
    else
        ports.insert(ports.end(), found.begin(), found.end());
    found.clear();
    if (TVokComD2XX::EnumeratePorts(found) < 0)
        ports.push_back("< D2XX ports not ready >");
    else
        ports.insert(ports.end(), found.begin(), found.end());
    return static_cast<int>(ports.size());
}

std::unique_ptr<TVokCustomPort> TVokCustomPort::CreatePort(const std::string& port) {
    std::unique_ptr<TVokCustomPort> created;
    if (TVokCOM::isNativePortName(port))
        created = std::make_unique<TVokCOM>();
    else
        created = std::make_unique<TVokComD2XX>();
    created->ignoreInRespond.clear();
    return created;
}

} // namespace ordexa
