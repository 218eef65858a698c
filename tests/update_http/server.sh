# The servers of run.sh: nginx on a free local port with every path of its own inside
# $work (runs as root and as a normal user), a server that accepts and never answers, one
# that never accepts, and one that answers as a hostile server would.
# Sourced; uses $work and $www and sets $port (http), $tls_port (https with a certificate
# nobody trusts), $signed_port (https with a certificate of the test's own authority,
# $work/nginx/test-ca.pem), $silent_port, $full_port and $hostile_port.

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

write_nginx_conf() {
  mkdir -p "$work/nginx/temp"
  cat >"$work/nginx/nginx.conf" <<CONF
daemon off;
master_process off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 64; }
http {
  types { application/octet-stream bin; text/plain txt; application/json json; }
  client_body_temp_path $work/nginx/temp/body;
  proxy_temp_path $work/nginx/temp/proxy;
  fastcgi_temp_path $work/nginx/temp/fastcgi;
  uwsgi_temp_path $work/nginx/temp/uwsgi;
  scgi_temp_path $work/nginx/temp/scgi;
  log_format ranges '\$request_method \$uri \$status "\$http_range" \$body_bytes_sent \$connections_active';
  access_log $work/access.log ranges;
  server {
    listen 127.0.0.1:$tls_port ssl;
    ssl_certificate $work/nginx/self-signed.pem;
    ssl_certificate_key $work/nginx/self-signed.key;
    root $www;
  }
  server {
    listen 127.0.0.1:$signed_port ssl;
    ssl_certificate $work/nginx/signed.pem;
    ssl_certificate_key $work/nginx/signed.key;
    root $www;
    location /to-http/ { rewrite ^/to-http/(.*)\$ http://127.0.0.1:$port/\$1 redirect; }
  }
  server {
    listen 127.0.0.1:$port;
    root $www;
    # Slow enough that a transfer can be cut in the middle.
    location /slow/ { alias $www/; limit_rate 256k; }
    location /loop/ { return 302 \$scheme://\$http_host\$request_uri; }
    location /moved/ { rewrite ^/moved/(.*)\$ /\$1 redirect; }
    location /to-https/ { rewrite ^/to-https/(.*)\$ https://127.0.0.1:$signed_port/\$1 redirect; }
  }
}
CONF
}

wait_for_port() {  # wait_for_port PORT
  for _ in $(seq 100); do
    python3 -c "import socket,sys; socket.create_connection(('127.0.0.1', $1), 1)" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}

start_nginx() {
  port=$(free_port)
  tls_port=$(free_port)
  # A certificate no system trusts: https must refuse it.
  mkdir -p "$work/nginx"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -keyout "$work/nginx/self-signed.key" \
    -out "$work/nginx/self-signed.pem" 2>/dev/null || fail "openssl cannot make a certificate"
  # One an authority of the test's own signed, for 127.0.0.1.
  signed_port=$(free_port)
  local n=$work/nginx
  { openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Tarvelo test authority" \
      -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign \
      -keyout "$n/test-ca.key" -out "$n/test-ca.pem" &&
    openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout "$n/signed.key" -out "$n/signed.csr" &&
    printf 'subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n' >"$n/signed.ext" &&
    openssl x509 -req -in "$n/signed.csr" -CA "$n/test-ca.pem" -CAkey "$n/test-ca.key" -CAcreateserial -days 2 \
      -extfile "$n/signed.ext" -out "$n/signed.pem"; } 2>/dev/null || fail "openssl cannot sign a certificate"
  write_nginx_conf
  start_nginx_again
}

# The same configuration and port, after stop_nginx.
start_nginx_again() {
  "${NGINX_PROGRAM:-nginx}" -p "$work/nginx" -e "$work/nginx/error.log" -c "$work/nginx/nginx.conf" &
  nginx_pid=$!
  wait_for_port "$port" || { echo "nginx did not start:" >&2; cat "$work/nginx/error.log" >&2; exit 1; }
}

# At once, as a power cut would: a transfer in progress breaks off.
stop_nginx() {
  kill -KILL "$nginx_pid" 2>/dev/null
  wait "$nginx_pid" 2>/dev/null
}

start_silent_server() {
  silent_port=$(free_port)
  python3 -c "
import socket, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('127.0.0.1', $silent_port))
s.listen(16)
held = []
while True:
    held.append(s.accept()[0])
" &
  silent_pid=$!
  wait_for_port "$silent_port" || fail "the silent server did not start"
}

# A port whose queue of connections is full, so a new one is never made: the way a
# firewall that drops packets looks to a client.
start_full_server() {
  full_port=$(free_port)
  python3 -c "
import socket, time
s = socket.socket()
s.bind(('127.0.0.1', $full_port))
s.listen(0)
waiting = []
while True:
    c = socket.socket()
    c.settimeout(0.5)
    try:
        c.connect(('127.0.0.1', $full_port))
        waiting.append(c)
    except OSError:
        break
print('full', flush=True)
time.sleep(3600)
" >"$work/full_server.out" &
  full_pid=$!
  for _ in $(seq 100); do
    grep -q full "$work/full_server.out" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the full server did not start"
}

stop_full_server() {
  kill "$full_pid" 2>/dev/null
  wait "$full_pid" 2>/dev/null
}

stop_silent_server() {
  kill "$silent_pid" 2>/dev/null
  wait "$silent_pid" 2>/dev/null
}

# Serves $www, but below /drip/ sends a file's body one byte every 0.8 s, below /endless/
# sends a body without end for any name, below /endless-signature/ does so for the
# signatures alone, and below /to-file/ redirects to a local file.
start_hostile_server() {
  hostile_port=$(free_port)
  python3 -c "
import http.server, os, socketserver, sys, time
www = sys.argv[1]
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def file(self, name):
        path = os.path.join(www, name)
        return open(path, 'rb').read() if os.path.isfile(path) else None
    def endless(self):
        self.send_response(200)
        self.end_headers()
        block = b'x' * 65536
        while True:
            self.wfile.write(block)
    def do_GET(self):
        mode, _, name = self.path.lstrip('/').partition('/')
        try:
            if mode == 'to-file':
                self.send_response(302)
                self.send_header('Location', 'file:///etc/passwd')
                self.end_headers()
            elif mode == 'endless' or (mode == 'endless-signature' and name.endswith('.minisig')):
                self.endless()
            elif (body := self.file(name)) is None:
                self.send_error(404)
            else:
                self.send_response(200)
                self.send_header('Content-Length', str(len(body)))
                self.end_headers()
                if mode != 'drip':
                    self.wfile.write(body)
                    return
                for byte in body:
                    self.wfile.write(bytes([byte]))
                    self.wfile.flush()
                    time.sleep(0.8)
        except (BrokenPipeError, ConnectionResetError):
            pass
class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
Server(('127.0.0.1', $hostile_port), Handler).serve_forever()
" "$www" &
  hostile_pid=$!
  wait_for_port "$hostile_port" || fail "the hostile server did not start"
}

stop_hostile_server() {
  kill "$hostile_pid" 2>/dev/null
  wait "$hostile_pid" 2>/dev/null
}

trap 'kill -KILL ${nginx_pid:-} ${silent_pid:-} ${full_pid:-} ${hostile_pid:-} 2>/dev/null' EXIT
