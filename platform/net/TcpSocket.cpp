/*
 * Gives each socket an io_context run by one thread of its own and brings all socket work to that
 * thread. Asynchronous calls post a lambda that starts the Asio operation there, while option
 * setters, Shutdown and Close go through RunOnIo and block the caller until the result is back.
 * Sends are first queued under a mutex on the caller's thread, then written one by one by
 * WriteNext. Handlers hold a raw Impl pointer, which stays valid because the destructor joins the
 * thread before the Impl is released.
 */
#include "platform/net/TcpSocket.h"

// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <atomic>
#include <boost/asio.hpp>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

struct NamedError {
  SocketError error;
  std::string_view name;
};

// Searched by value, so the order of rows is free, but an enumerator without a row here would be
// named "Unknown".
constexpr NamedError kNames[] = {
    {SocketError::Success, "Success"},
    {SocketError::SocketError, "SocketError"},
    {SocketError::OperationAborted, "OperationAborted"},
    {SocketError::Interrupted, "Interrupted"},
    {SocketError::AccessDenied, "AccessDenied"},
    {SocketError::Fault, "Fault"},
    {SocketError::InvalidArgument, "InvalidArgument"},
    {SocketError::TooManyOpenSockets, "TooManyOpenSockets"},
    {SocketError::WouldBlock, "WouldBlock"},
    {SocketError::InProgress, "InProgress"},
    {SocketError::AlreadyInProgress, "AlreadyInProgress"},
    {SocketError::NotSocket, "NotSocket"},
    {SocketError::MessageSize, "MessageSize"},
    {SocketError::AddressAlreadyInUse, "AddressAlreadyInUse"},
    {SocketError::AddressNotAvailable, "AddressNotAvailable"},
    {SocketError::NetworkDown, "NetworkDown"},
    {SocketError::NetworkUnreachable, "NetworkUnreachable"},
    {SocketError::NetworkReset, "NetworkReset"},
    {SocketError::ConnectionAborted, "ConnectionAborted"},
    {SocketError::ConnectionReset, "ConnectionReset"},
    {SocketError::NoBufferSpaceAvailable, "NoBufferSpaceAvailable"},
    {SocketError::IsConnected, "IsConnected"},
    {SocketError::NotConnected, "NotConnected"},
    {SocketError::Shutdown, "Shutdown"},
    {SocketError::TimedOut, "TimedOut"},
    {SocketError::ConnectionRefused, "ConnectionRefused"},
    {SocketError::HostDown, "HostDown"},
    {SocketError::HostUnreachable, "HostUnreachable"},
    {SocketError::HostNotFound, "HostNotFound"},
    {SocketError::TryAgain, "TryAgain"},
    {SocketError::NoRecovery, "NoRecovery"},
    {SocketError::NoData, "NoData"},
};

// The first match wins, and several system codes may fold into one SocketError.
SocketError FromAsio(const boost::system::error_code& ec) {
  namespace e = asio::error;
  namespace errc = boost::system::errc;
  if (!ec) return SocketError::Success;
  // Compared as error conditions so the category (system, netdb, misc) does not matter.
  if (ec == e::operation_aborted) return SocketError::OperationAborted;
  if (ec == e::interrupted) return SocketError::Interrupted;
  if (ec == e::access_denied) return SocketError::AccessDenied;
  if (ec == e::fault) return SocketError::Fault;
  if (ec == e::invalid_argument) return SocketError::InvalidArgument;
  if (ec == e::no_descriptors) return SocketError::TooManyOpenSockets;
  // Two names for the same condition, which share one number on many systems.
  if (ec == e::would_block || ec == e::try_again) return SocketError::WouldBlock;
  if (ec == e::in_progress) return SocketError::InProgress;
  if (ec == e::already_started) return SocketError::AlreadyInProgress;
  if (ec == e::not_socket || ec == e::bad_descriptor) return SocketError::NotSocket;
  if (ec == e::message_size) return SocketError::MessageSize;
  if (ec == e::address_in_use) return SocketError::AddressAlreadyInUse;
  // asio::error has no name for this one, so the portable errc condition stands in.
  if (ec == errc::address_not_available) return SocketError::AddressNotAvailable;
  if (ec == e::network_down) return SocketError::NetworkDown;
  if (ec == e::network_unreachable) return SocketError::NetworkUnreachable;
  if (ec == e::network_reset) return SocketError::NetworkReset;
  if (ec == e::connection_aborted) return SocketError::ConnectionAborted;
  // A broken pipe comes from writing to a connection the peer has dropped, so callers see it as a
  // reset.
  if (ec == e::connection_reset || ec == errc::broken_pipe) return SocketError::ConnectionReset;
  if (ec == e::no_buffer_space || ec == e::no_memory) return SocketError::NoBufferSpaceAvailable;
  if (ec == e::already_connected) return SocketError::IsConnected;
  if (ec == e::not_connected) return SocketError::NotConnected;
  if (ec == e::shut_down) return SocketError::Shutdown;
  if (ec == e::timed_out) return SocketError::TimedOut;
  if (ec == e::connection_refused) return SocketError::ConnectionRefused;
  if (ec == errc::host_unreachable) return SocketError::HostUnreachable;
  if (ec == e::host_not_found || ec == e::service_not_found) return SocketError::HostNotFound;
  // A temporary failure of name lookup. The socket's own try_again has already become WouldBlock
  // above.
  if (ec == e::host_not_found_try_again) return SocketError::TryAgain;
  if (ec == e::no_recovery) return SocketError::NoRecovery;
  if (ec == e::no_data) return SocketError::NoData;
  // ReceiveAsync handles eof before it calls this function, so an orderly close seen by a receive
  // does not end up as ConnectionReset.
  if (ec == e::eof) return SocketError::ConnectionReset;
  return SocketError::SocketError;
}

}  // namespace

std::string_view AddressFamilyName(AddressFamily family) {
  switch (family) {
    case AddressFamily::InterNetwork:
      return "InterNetwork";
    case AddressFamily::InterNetworkV6:
      return "InterNetworkV6";
    case AddressFamily::Any:
      // Leaves the switch for the shared return, which also covers a value outside the enum.
      break;
  }
  return "Any";
}

std::string_view SocketErrorName(SocketError error) {
  for (const NamedError& n : kNames) {
    if (n.error == error) return n.name;
  }
  return "Unknown";
}

// Member order matters: the guard, socket and resolver are built from io, and must be destroyed
// before it.
struct TcpSocket::Impl {
  asio::io_context io;
  // Keeps io.run() from returning while nothing is pending. Without it the thread could end before
  // the first operation is posted.
  asio::executor_work_guard<asio::io_context::executor_type> guard{io.get_executor()};
  tcp::socket socket{io};
  tcp::resolver resolver{io};
  // Started in the TcpSocket constructor's body, once every other member exists.
  std::thread thread;
  // Written on the I/O thread, read from any: no round trip to the I/O thread to ask.
  std::atomic<bool> connected{false};

  std::mutex sendMutex;
  // The front entry is the write in flight while writing is true, and it stays in place until that
  // write completes.
  std::deque<std::pair<std::string, SendHandler>> sends;
  bool writing = false;  // under sendMutex

  bool OnIoThread() const { return std::this_thread::get_id() == thread.get_id(); }

  // Socket calls all happen on the I/O thread, since an Asio socket is not thread-safe.
  template <typename F>
  auto RunOnIo(F fn) -> decltype(fn()) {
    // Waiting here would deadlock: the I/O thread would block on a task that only it can run.
    if (OnIoThread()) return fn();
    std::packaged_task<decltype(fn())()> task(std::move(fn));
    auto result = task.get_future();
    asio::post(io, [&task] { task(); });
    // The task waits its turn behind handlers already queued, so a slow callback delays this
    // caller too. An exception from fn is rethrown here.
    return result.get();
  }

  // Runs on the I/O thread only. If A, B and C are queued before the first posted call runs, that
  // call starts A, the other two return because writing is true, and each completion starts the
  // next.
  void WriteNext() {
    std::unique_lock lock(sendMutex);
    if (writing || sends.empty()) return;
    writing = true;
    // Stays valid after the unlock, because adding to the back of a deque does not move its
    // elements.
    std::string* data = &sends.front().first;
    lock.unlock();
    // Continues until the whole string is written or an error occurs, so n is below the string's
    // size only on failure. The buffer does not own the bytes.
    asio::async_write(socket, asio::buffer(*data),
                      [this](const boost::system::error_code& ec, std::size_t n) {
                        SendHandler done;
                        {
                          std::lock_guard relock(sendMutex);
                          // Taken out before the pop destroys the entry, and called after the lock
                          // is released, so a handler may call SendAsync without deadlocking.
                          done = std::move(sends.front().second);
                          sends.pop_front();
                          writing = false;
                        }
                        if (done) done(FromAsio(ec), n);
                        // Goes on after a failure too, so every queued send gets its completion
                        // and the queue drains after a close.
                        WriteNext();
                      });
  }

  template <typename Handler>
  void Resolve(const std::string& host, const std::string& service, AddressFamily family, Handler done) {
    // The service is a decimal port number from both callers, so no service name needs looking up.
    const auto flags = tcp::resolver::numeric_service;
    if (family == AddressFamily::InterNetwork) {
      resolver.async_resolve(tcp::v4(), host, service, flags, std::move(done));
    } else if (family == AddressFamily::InterNetworkV6) {
      resolver.async_resolve(tcp::v6(), host, service, flags, std::move(done));
    } else {
      // With no protocol given, results may hold both IPv4 and IPv6 addresses.
      resolver.async_resolve(host, service, flags, std::move(done));
    }
  }

  // Errors are dropped because the socket may be unopened, unconnected or already closed, as when
  // Close is followed by the destructor.
  void CloseOnIo() {
    boost::system::error_code ignored;
    resolver.cancel();
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    connected = false;
  }
};

TcpSocket::TcpSocket() : impl_(std::make_unique<Impl>()) {
  impl_->thread = std::thread([io = &impl_->io] { io->run(); });
}

// The order matters: Close ends pending operations, dropping the guard lets run() return once
// their handlers have run, and join waits for that. On the I/O thread the join would be a thread
// waiting for itself.
TcpSocket::~TcpSocket() {
  Close();
  impl_->guard.reset();
  impl_->thread.join();
}

void TcpSocket::ConnectAsync(std::string host, std::uint16_t port, AddressFamily family,
                             ConnectHandler onDone) {
  asio::post(impl_->io, [impl = impl_.get(), host = std::move(host), port, family,
                         onDone = std::move(onDone)]() mutable {
    auto resolved = [impl, onDone = std::move(onDone)](const boost::system::error_code& ec,
                                                       const tcp::resolver::results_type& results) {
      // A failed lookup ends the attempt here, so the handler is called once, by this stage or by
      // the connect stage.
      if (ec) {
        if (onDone) onDone(FromAsio(ec));
        return;
      }
      asio::async_connect(impl->socket, results,
                          [impl, onDone](const boost::system::error_code& cec, const tcp::endpoint&) {
                            // Set before the handler runs, so connected() already gives the new
                            // state inside it.
                            impl->connected = !cec;
                            if (onDone) onDone(FromAsio(cec));
                          });
    };
    impl->Resolve(host, std::to_string(port), family, std::move(resolved));
  });
}

void TcpSocket::ResolveAsync(std::string host, AddressFamily family, ResolveHandler onDone) {
  asio::post(impl_->io, [impl = impl_.get(), host = std::move(host), family, onDone = std::move(onDone)] {
    // Only the addresses are used, so the port is a placeholder.
    impl->Resolve(host, "0", family,
                  [onDone](const boost::system::error_code& ec, const tcp::resolver::results_type& results) {
                    std::vector<IpAddress> addresses;
                    // A failed lookup has no results, so the handler gets the error with an empty
                    // list.
                    for (const auto& entry : results) {
                      const asio::ip::address a = entry.endpoint().address();
                      IpAddress ip{a.is_v6() ? AddressFamily::InterNetworkV6 : AddressFamily::InterNetwork,
                                   a.to_string()};
                      bool seen = false;
                      // Compares with every address kept so far: results A, B, A give A, B, in
                      // first-seen order.
                      for (const IpAddress& known : addresses) seen = seen || known.text == ip.text;
                      if (!seen) addresses.push_back(std::move(ip));
                    }
                    if (onDone) onDone(FromAsio(ec), std::move(addresses));
                  });
  });
}

void TcpSocket::ConnectAsync(IpAddress address, std::uint16_t port, ConnectHandler onDone) {
  asio::post(impl_->io, [impl = impl_.get(), address = std::move(address), port, onDone = std::move(onDone)] {
    boost::system::error_code ec;
    // Parses a numeric address without any lookup. The text alone decides between IPv4 and IPv6;
    // address.family is not read.
    const asio::ip::address ip = asio::ip::make_address(address.text, ec);
    if (ec) {
      if (onDone) onDone(SocketError::InvalidArgument);
      return;
    }
    impl->socket.async_connect(tcp::endpoint(ip, port), [impl, onDone](const boost::system::error_code& cec) {
      impl->connected = !cec;
      if (onDone) onDone(FromAsio(cec));
    });
  });
}

void TcpSocket::ReceiveAsync(std::size_t maxBytes, ReceiveHandler onDone) {
  asio::post(impl_->io, [impl = impl_.get(), maxBytes, onDone = std::move(onDone)]() mutable {
    // Shared with the completion handler so the storage outlives this lambda. A maxBytes of 0
    // becomes 1, since a zero-length read would complete at once with no bytes and look like a
    // close by the peer.
    auto buffer = std::make_shared<std::string>(maxBytes == 0 ? 1 : maxBytes, '\0');
    impl->socket.async_read_some(
        asio::buffer(*buffer),
        [impl, buffer, onDone = std::move(onDone)](const boost::system::error_code& ec, std::size_t n) {
          // Cuts the string to what arrived: 100 bytes into a 4096-byte buffer leave a string of
          // 100.
          buffer->resize(n);
          if (ec == asio::error::eof) {
            // An orderly close from the peer: no bytes, no error.
            impl->connected = false;
            if (onDone) onDone(SocketError::Success, std::string());
            return;
          }
          // Includes a cancelled read, so any failed receive marks the socket as not connected.
          if (ec) impl->connected = false;
          if (onDone) onDone(FromAsio(ec), std::move(*buffer));
        });
  });
}

void TcpSocket::SendAsync(std::string data, SendHandler onDone) {
  {
    std::lock_guard lock(impl_->sendMutex);
    // Queued before the post, so sends from one thread go out in the order of the calls.
    impl_->sends.emplace_back(std::move(data), std::move(onDone));
  }
  asio::post(impl_->io, [impl = impl_.get()] { impl->WriteNext(); });
}

// Turning this on disables Nagle's algorithm, so small writes are not held back to be merged. Like
// the other options it needs an open socket; without one the error is returned.
SocketError TcpSocket::SetNoDelay(bool enabled) {
  return impl_->RunOnIo([this, enabled] {
    boost::system::error_code ec;
    impl_->socket.set_option(tcp::no_delay(enabled), ec);
    return FromAsio(ec);
  });
}

SocketError TcpSocket::SetKeepAlive(bool enabled) {
  return impl_->RunOnIo([this, enabled] {
    boost::system::error_code ec;
    impl_->socket.set_option(asio::socket_base::keep_alive(enabled), ec);
    return FromAsio(ec);
  });
}

SocketError TcpSocket::SetReceiveBufferSize(int bytes) {
  return impl_->RunOnIo([this, bytes] {
    boost::system::error_code ec;
    impl_->socket.set_option(asio::socket_base::receive_buffer_size(bytes), ec);
    return FromAsio(ec);
  });
}

SocketError TcpSocket::Shutdown(SocketShutdown how) {
  return impl_->RunOnIo([this, how] {
    // Any value other than Receive or Send shuts down both directions.
    const auto type = how == SocketShutdown::Receive ? tcp::socket::shutdown_receive
                      : how == SocketShutdown::Send  ? tcp::socket::shutdown_send
                                                     : tcp::socket::shutdown_both;
    boost::system::error_code ec;
    impl_->socket.shutdown(type, ec);
    return FromAsio(ec);
  });
}

// Returns once the socket is closed, but handlers of cancelled operations run later on the I/O
// thread, possibly after this returns.
void TcpSocket::Close() {
  impl_->RunOnIo([this] { impl_->CloseOnIo(); });
}

// A snapshot of the last connect, receive or close result; a failed send does not change it.
bool TcpSocket::connected() const {
  return impl_->connected.load();
}

}  // namespace platform
