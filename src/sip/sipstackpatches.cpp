// Fixed versions of six functions of the system's SIP stack (liblinphone 5.1.65 and belle-sip 5.1.64
// as Debian 12 ships them): four turn SIP elements of incoming requests into text in buffers of a
// fixed size, two let requests that the phone does not serve crash the engine or hold memory.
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
// - belle_sip_provider_dispatch_message (belle-sip) hands a message read from the network to the
//   transactions and the core. A request whose top Via names a transport the phone does not serve
//   (TCP, when it listens on UDP only) can never be answered, yet the core took it: each such INVITE
//   rang, and its call, dialog and transaction stayed until the core was destroyed (about 7 KiB for
//   each, from any host). This version drops such a request, logged. It answers a new SUBSCRIBE,
//   NOTIFY or REFER outside a dialog itself (489, 481, 603): the phone publishes and subscribes to
//   nothing and is transferred inside calls only, yet the core kept an object for each such request
//   as long as it ran (3 000 presence SUBSCRIBEs from one sender grew the program by 63 MiB). And it
//   answers 400 to a request whose From, To, Contact or Refer-To address the core cannot read back
//   from its own text (the stack's reader took "<sip::1001@host>" and a port of 20 digits, the core's
//   did not, and used the missing address: a crash). The rest goes on to the stack.
// - belle_sip_channel_queue_message (belle-sip) queues a message on a channel. A server transaction
//   whose first response found no channel kept neither a channel nor a response, and resent that
//   response on that channel when the request came again: the same INVITE sent twice from any host
//   crashed the engine thread. Requests like that one no longer get this far (above); this version
//   also refuses a null channel or message, as the stack refuses a message on a busy channel.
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
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

struct SalAddress; // the stack's name for a belle_sip_header_address_t
struct belle_sip_channel; // a connection or datagram peer of the stack, not in its public headers
extern "C" {
belle_sip_server_transaction_t *belle_sip_provider_find_matching_server_transaction(
    belle_sip_provider_t *provider, belle_sip_request_t *request); // exported, not in the public headers
belle_sip_client_transaction_t *belle_sip_provider_find_matching_pending_subscribe_client_transaction_from_notify_req(
    belle_sip_provider_t *provider, belle_sip_request_t *request); // likewise
// liblinphone's reader of address text, exported, declared in its internal headers only.
SalAddress *sal_address_new(const char *uri);
void sal_address_unref(SalAddress *address);
char *sal_address_as_string(const SalAddress *address);
}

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
using DispatchMessage = void (*)(belle_sip_provider_t *, belle_sip_message_t *);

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

// The transport that the request's top Via names when the provider does not serve it, or null. A
// request without a Via is not this function's: the stack answers it 400.
const char *unservedViaTransport(belle_sip_provider_t *provider, belle_sip_message_t *request)
{
    const auto *via = belle_sip_message_get_header_by_type(request, belle_sip_header_via_t);
    const char *transport = via ? belle_sip_header_via_get_transport(via) : nullptr;
    return transport && !belle_sip_provider_get_listening_point(provider, transport) ? transport : nullptr;
}

// Whether the core can read the address of this From or To header back from text, twice, as it does
// with every request it takes: it makes an address of the header's name and URI, reads that address's
// text into its own address, and that one's text again when it makes the call. The stack's reader
// takes some addresses whose text the core's reader refuses ("<sip::1001@host>"): the core then made
// a call with no local address and crashed on it.
bool coreReadsBack(belle_sip_header_address_t *header)
{
    const char *name = belle_sip_header_address_get_displayname(header);
    belle_sip_header_address_t *address = nullptr;
    if (belle_sip_uri_t *uri = belle_sip_header_address_get_uri(header))
        address = belle_sip_header_address_create(name, uri);
    else if (belle_generic_uri_t *absolute = belle_sip_header_address_get_absolute_uri(header))
        address = belle_sip_header_address_create2(name, absolute);
    if (!address)
        return false;
    belle_sip_object_ref(address);
    char *text = sal_address_as_string(reinterpret_cast<SalAddress *>(address));
    belle_sip_object_unref(address);
    SalAddress *first = text ? sal_address_new(text) : nullptr;
    bctbx_free(text);
    if (!first)
        return false;
    char *again = sal_address_as_string(first);
    SalAddress *second = again ? sal_address_new(again) : nullptr;
    bctbx_free(again);
    sal_address_unref(first);
    if (!second)
        return false;
    sal_address_unref(second);
    return true;
}

// Whether the core's reader takes the text of this header's value as an address.
bool coreReadsText(belle_sip_header_t *header)
{
    SalAddress *address = sal_address_new(belle_sip_header_get_unparsed_value(header));
    if (address)
        sal_address_unref(address);
    return address != nullptr;
}

// The well-formed request's From, To, Contact or Refer-To header whose address the core cannot read
// back, or null.
const char *unreadableAddressHeader(belle_sip_request_t *request)
{
    auto *message = BELLE_SIP_MESSAGE(request);
    auto *from = belle_sip_message_get_header_by_type(message, belle_sip_header_from_t);
    if (from && !coreReadsBack(BELLE_SIP_HEADER_ADDRESS(from)))
        return "From";
    auto *to = belle_sip_message_get_header_by_type(message, belle_sip_header_to_t);
    if (to && !coreReadsBack(BELLE_SIP_HEADER_ADDRESS(to)))
        return "To";
    // The core reads the far end's Contact, and a REFER's Refer-To, from the header's text and uses the
    // address unchecked (a port of 20 digits, which the stack's reader took and wrote back as no port:
    // a crash).
    if (auto *contact = belle_sip_message_get_header_by_type(message, belle_sip_header_contact_t);
        contact && !coreReadsText(BELLE_SIP_HEADER(contact)))
        return "Contact";
    if (auto *referTo = belle_sip_message_get_header_by_type(message, belle_sip_header_refer_to_t);
        referTo && (!coreReadsText(BELLE_SIP_HEADER(referTo)) || !coreReadsBack(BELLE_SIP_HEADER_ADDRESS(referTo))))
        return "Refer-To";
    return nullptr;
}

// The answer the engine gives itself to a well-formed request that would open a dialog of a kind the
// phone does not serve, or 0 for a request that goes on to the stack. The core answered each of these and kept an object for it as long as it ran: 3 000
// presence SUBSCRIBEs grew the engine by 63 MiB, 3 000 NOTIFYs by 19 MiB, 1 500 REFERs by 16 MiB and
// 1 500 SUBSCRIBEs of another event by 7 MiB, from any host. Requests inside a dialog (a To tag: a
// transfer's REFER and NOTIFYs) and retransmissions of a request already answered are not this
// function's.
int refusalOfNewRequest(belle_sip_provider_t *provider, belle_sip_request_t *request)
{
    struct Refusal {
        const char *method;
        int status;
    };
    static const Refusal kRefusals[] = {
        {"SUBSCRIBE", 489}, // Bad Event: the phone publishes no event (its absence status goes through the account server)
        {"NOTIFY", 481},    // no such subscription: the phone subscribes to nothing
        {"REFER", 603},     // Decline, as the core answered: the phone is transferred inside a call only
    };
    const char *method = belle_sip_request_get_method(request);
    const Refusal *refusal = nullptr;
    for (const Refusal &candidate : kRefusals)
        if (std::strcmp(method, candidate.method) == 0)
            refusal = &candidate;
    if (!refusal)
        return 0;
    const auto *to = belle_sip_message_get_header_by_type(request, belle_sip_header_to_t);
    if (!to || belle_sip_header_to_get_tag(to) || belle_sip_provider_find_matching_server_transaction(provider, request))
        return 0;
    if (std::strcmp(method, "NOTIFY") == 0
        && belle_sip_provider_find_matching_pending_subscribe_client_transaction_from_notify_req(provider, request))
        return 0;
    return refusal->status;
}


} // namespace

extern "C" {

char *sal_address_as_string(const SalAddress *address)
{
    if (!address) {
        // The stack's own version read through the null address; its callers that can get one
        // (a REFER's Refer-To the core could not read) are kept from it above, this is the last guard.
        bctbx_error("Cannot generate string for a null address");
        return nullptr;
    }
    return marshalWhole(reinterpret_cast<belle_sip_object_t *>(const_cast<SalAddress *>(address)));
}

char *sal_address_as_string_uri_only(const SalAddress *address)
{
    if (!address) {
        bctbx_error("Cannot generate string for a null address");
        return nullptr;
    }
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

void belle_sip_provider_dispatch_message(belle_sip_provider_t *provider, belle_sip_message_t *message)
{
    if (belle_sip_message_is_request(message)) {
        if (const char *transport = unservedViaTransport(provider, message)) {
            bctbx_warning("Request [%p] dropped: its Via names transport [%s], which is not served",
                          static_cast<void *>(message), transport);
            belle_sip_object_unref(message); // the message is this function's, as it is the stack's
            return;
        }
        auto *request = BELLE_SIP_REQUEST(message);
        // A request that lacks a mandatory header goes on as it is: the stack answers it 400.
        const bool wellFormed = belle_sip_message_check_headers(message);
        if (const char *header = wellFormed ? unreadableAddressHeader(request) : nullptr) {
            // 400, as the stack answers a request it cannot read; an ACK gets no answer.
            bctbx_warning("Request [%p] refused: the core cannot read its %s address back",
                          static_cast<void *>(message), header);
            if (std::strcmp(belle_sip_request_get_method(request), "ACK") != 0)
                belle_sip_provider_send_response(provider, belle_sip_response_create_from_request(request, 400));
            belle_sip_object_unref(message);
            return;
        }
        // As the stack answers a CANCEL without a call: a transaction of the provider's own, which
        // answers the request's retransmissions too.
        if (const int refusal = wellFormed ? refusalOfNewRequest(provider, request) : 0) {
            belle_sip_server_transaction_t *transaction = belle_sip_provider_create_server_transaction(provider, request);
            belle_sip_server_transaction_send_response(transaction, belle_sip_response_create_from_request(request, refusal));
            belle_sip_object_unref(message);
            return;
        }
    }
    static const auto stackDispatch = stackFunction<DispatchMessage>("belle_sip_provider_dispatch_message");
    stackDispatch(provider, message);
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
