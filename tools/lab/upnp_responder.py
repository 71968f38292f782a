#!/usr/bin/python3
"""A UPnP device that answers only SSDP searches sent to its own address, as some devices do
(minidlna answers only the group), and serves its description with the chunked coding.

Usage: upnp_responder.py ADDRESS NAME LOCATION GETS READY [PADDING]
LOCATION is what its search answers give: its own description, or (a device that lies)
another host's. The description, /description.xml on port 49152, names NAME after a comment
of PADDING bytes (default 0); each request for it appends "ADDRESS CLIENT" to the file GETS.
"""
import http.server
import socket
import sys
import threading

SSDP_PORT = 1900
HTTP_PORT = 49152
DESCRIPTION = """<?xml version="1.0"?>
<!--{}-->
<root xmlns="urn:schemas-upnp-org:device-1-0">
<specVersion><major>1</major><minor>0</minor></specVersion>
<device><deviceType>urn:schemas-upnp-org:device:Basic:1</deviceType>
<friendlyName>{}</friendlyName><UDN>uuid:6c76-lab</UDN></device>
</root>
"""


class Description(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    body = b""
    gets = ""

    def do_GET(self):
        with open(self.gets, "a") as f:
            f.write(f"{self.server.server_address[0]} {self.client_address[0]}\n")
        if self.path != "/description.xml":
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", 'text/xml; charset="utf-8"')
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        for at in range(0, len(self.body), 100):
            chunk = self.body[at:at + 100]
            self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
        self.wfile.write(b"0\r\n\r\n")

    def log_message(self, *args):
        pass


def main():
    address, name, location, Description.gets, ready = sys.argv[1:6]
    padding = int(sys.argv[6]) if len(sys.argv) > 6 else 0
    Description.body = DESCRIPTION.format("x" * padding, name).encode()
    server = http.server.ThreadingHTTPServer((address, HTTP_PORT), Description)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    # Bound to the address itself, so a search to the group is never seen.
    ssdp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    ssdp.bind((address, SSDP_PORT))
    with open(ready, "w") as f:
        f.write("ready\n")
    while True:
        data, peer = ssdp.recvfrom(2048)
        if not data.startswith(b"M-SEARCH * HTTP/1.1\r\n"):
            continue
        answer = ("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nEXT:\r\n"
                  f"LOCATION: {location}\r\nSERVER: Linux UPnP/1.1 lab/1\r\n"
                  "ST: upnp:rootdevice\r\nUSN: uuid:6c76-lab::upnp:rootdevice\r\n\r\n")
        ssdp.sendto(answer.encode(), peer)


if __name__ == "__main__":
    main()
