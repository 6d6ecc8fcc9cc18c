// Fixed versions of five functions of the system's SIP stack (liblinphone 5.1.65 and belle-sip
// 5.1.64 as Debian 12 ships them): four turn SIP elements of incoming requests into text in buffers
// of a fixed size, one sends a message on a channel that may be missing.
//
// - sal_address_as_string, sal_address_as_string_uri_only (liblinphone) marshal an address into a
//   1 024-byte stack buffer. A longer address (a caller name of 1 000 characters, 400 kanji) is cut;
//   the core parses the cut text again, gets no address, and dereferences it: one INVITE from any
//   host that reaches the SIP port crashed the engine thread. These versions return the whole text.
// - belle_sip_display_name_to_backslashed_escaped_string (belle-sip) escapes a display name into a
//   2 048-byte buffer and cuts what does not fit, in the middle of a kanji if it falls there; every
//   address the core turns into text and back (the caller's among them) lost the rest of its name.
//   This version escapes the whole name.
// - belle_sip_parameters_marshal (belle-sip) reports the offset as the buffer size when the text
//   does not fit; the incoming MESSAGE path then terminates its 1 024-byte buffer at that offset, one
//   byte past its end. This version keeps the offset on the buffer's last byte, where the
//   terminator already is; the text is cut either way and every other caller stops on the error.
//
// - belle_sip_channel_queue_message (belle-sip) queues a message on a channel. An INVITE server
//   transaction whose first response could not go out (the request's Via names a transport the phone
//   does not serve, or a host it cannot reach: no channel, no response kept) answers every
//   retransmission of the request by resending "its last response" on "its channel", both null: the
//   same INVITE sent twice from any host crashed the engine thread. This version refuses a null
//   channel or message, as the stack refuses a message on a busy channel, and passes the rest on.
//
// Why definitions here replace the stack's own: both libraries export these functions and call them
// through their procedure linkage tables (no -Bsymbolic, no local aliases), and the dynamic linker
// looks a symbol up in the executable first. The link options next to vantuai_core in
// CMakeLists.txt pull this file into every executable (the program, the tests, the benchmarks) and
// export exactly these symbols from it. A stack that fixes the buffers itself loses nothing: these
// versions return what it would.
//
// Thread: called by the stack on the thread that runs it (the engine thread); no state.

#include <belle-sip/belle-sip.h>
#include <bctoolbox/logging.h>
#include <bctoolbox/port.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

struct SalAddress; // the stack's name for a belle_sip_header_address_t
struct belle_sip_channel; // a connection or datagram peer of the stack, not in its public headers

namespace {

// The whole marshalled text of object, in memory the stack frees with its own free function.
char *marshalWhole(belle_sip_object_t *object)
{
    std::vector<char> buffer(1024);
    for (;;) {
        size_t offset = 0;
        // One byte stays free for the terminator: on overflow the offset is the size given.
        const belle_sip_error_code error =
            belle_sip_object_marshal(object, buffer.data(), buffer.size() - 1, &offset);
        if (error != BELLE_SIP_BUFFER_OVERFLOW) {
            buffer[offset] = '\0';
            return bctbx_strdup(buffer.data());
        }
        buffer.resize(buffer.size() * 2);
    }
}

using ParametersMarshal = belle_sip_error_code (*)(const belle_sip_parameters_t *, char *, size_t,
                                                   size_t *);
using ChannelQueueMessage = int (*)(belle_sip_channel *, belle_sip_message_t *);

// The stack's own function that this file replaces, found after this executable in lookup order.
template <typename Function>
Function stackFunction(const char *name)
{
    static_assert(sizeof(Function) == sizeof(void *));
    const auto next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    if (!next) {
        // Only when the program runs without belle-sip, which it cannot.
        bctbx_fatal("%s not found in the SIP stack", name);
        std::abort();
    }
    return next;
}

} // namespace

extern "C" {

char *sal_address_as_string(const SalAddress *address)
{
    return marshalWhole(reinterpret_cast<belle_sip_object_t *>(const_cast<SalAddress *>(address)));
}

char *sal_address_as_string_uri_only(const SalAddress *address)
{
    auto *header = reinterpret_cast<belle_sip_header_address_t *>(const_cast<SalAddress *>(address));
    if (belle_sip_uri_t *uri = belle_sip_header_address_get_uri(header))
        return marshalWhole(BELLE_SIP_OBJECT(uri));
    if (belle_generic_uri_t *absolute = belle_sip_header_address_get_absolute_uri(header))
        return marshalWhole(BELLE_SIP_OBJECT(absolute));
    bctbx_error("Cannot generate string for addr [%p] with null uri", static_cast<const void *>(address));
    return nullptr;
}

char *belle_sip_display_name_to_backslashed_escaped_string(const char *name)
{
    std::string escaped;
    for (const char *c = name; *c; ++c) {
        if (*c == '"' || *c == '\\')
            escaped += '\\';
        escaped += *c;
    }
    return bctbx_strdup(escaped.c_str());
}

belle_sip_error_code belle_sip_parameters_marshal(const belle_sip_parameters_t *parameters, char *buffer,
                                                  size_t size, size_t *offset)
{
    static const auto stackMarshal = stackFunction<ParametersMarshal>("belle_sip_parameters_marshal");
    const belle_sip_error_code error = stackMarshal(parameters, buffer, size, offset);
    if (error == BELLE_SIP_BUFFER_OVERFLOW && size > 0 && *offset >= size)
        *offset = size - 1;
    return error;
}

int belle_sip_channel_queue_message(belle_sip_channel *channel, belle_sip_message_t *message)
{
    if (!channel || !message) {
        bctbx_warning("Message [%p] not sent: channel [%p]", static_cast<void *>(message),
                      static_cast<void *>(channel));
        return -1;
    }
    static const auto stackQueue = stackFunction<ChannelQueueMessage>("belle_sip_channel_queue_message");
    return stackQueue(channel, message);
}

} // extern "C"
