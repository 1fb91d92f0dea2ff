// What the back end's Asio servers share: a loopback listener and an I/O loop that outlives a
// handler's failure. Only for files that use Asio already.
#pragma once

#include <boost/asio.hpp>
#include <exception>
#include <functional>
#include <string>

namespace devserver {

// Opens, binds and listens on 127.0.0.1:port (0: a free one); the error when it cannot.
inline boost::system::error_code ListenOnLoopback(boost::asio::ip::tcp::acceptor& acceptor, int port) {
  using tcp = boost::asio::ip::tcp;
  boost::system::error_code ec;
  const tcp::endpoint where(boost::asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
  acceptor.open(where.protocol(), ec);
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(where, ec);
  if (!ec) acceptor.listen(boost::asio::socket_base::max_listen_connections, ec);
  return ec;
}

// Runs the loop until it has no work or is stopped; a handler that throws is logged and the loop
// goes on.
inline void RunLoop(boost::asio::io_context& io, const std::function<void(const std::string&)>& say) {
  for (;;) {
    try {
      io.run();
      return;
    } catch (const std::exception& failure) {
      say(std::string("an unexpected failure, the server goes on: ") + failure.what());
    }
  }
}

}  // namespace devserver
