# Shared by scripts/test, scripts/demo and the benchmarks: installs what the project needs,
# builds it, and runs a throwaway PostgreSQL cluster. Source it; do not run it.

RAIZ=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="${VARELO_BUILD:-$RAIZ/build}"

PACOTES=(build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools libqt6sql6-psql
  qt6-image-formats-plugins libgl-dev libcurl4-openssl-dev rapidjson-dev libcpp-httplib-dev
  libssl-dev libpq-dev libbenchmark-dev postgresql postgresql-client clang libclang-rt-14-dev
  fonts-dejavu-core fontconfig xvfb xauth imagemagick libvips-tools openssl ca-certificates curl
  dpkg-dev lintian jq clang-format)

log() { printf '==> %s\n' "$*"; }

instala_dependencias() {
    local faltam=()
    for p in "${PACOTES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltam+=("$p")
    done
    if [ ${#faltam[@]} -eq 0 ]; then
        log "pacotes já instalados"
        return 0
    fi
    log "instalando: ${faltam[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${faltam[@]}"
}

# compila [TARGET...]: configures and builds everything, or only the targets named.
compila() {
    log "compilando em $BUILD"
    cmake -S "$RAIZ" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARELO_WERROR=ON >/dev/null
    local alvos=()
    [ $# -gt 0 ] && alvos=(--target "$@")
    cmake --build "$BUILD" -j "$(nproc)" "${alvos[@]}"
}

PG_BIN=""
acha_pg_bin() {
    for v in 15 16 17; do
        if [ -x "/usr/lib/postgresql/$v/bin/initdb" ]; then PG_BIN="/usr/lib/postgresql/$v/bin"; return 0; fi
    done
    echo "PostgreSQL (initdb) não encontrado" >&2
    return 1
}

porta_livre() {
    local p
    for p in $(seq "${1:-55432}" 65000); do
        (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return 0; }
    done
    return 1
}

# pasta_do_cluster DIR: makes an empty folder for a new cluster and prints its path. Run by a
# normal user, that is DIR itself. As root the server runs as the postgres user, who may not
# be allowed through the folders above DIR: the cluster then lives in a folder of its own
# under /tmp, owned by postgres, and DIR becomes a link to it. Nothing outside the project and
# that folder changes. A cluster left by an earlier run at DIR goes first.
pasta_do_cluster() {
    local dir="$1"
    if [ -L "$dir" ]; then
        local antiga
        antiga=$(readlink "$dir")
        case "$antiga" in /tmp/varelo-pg.*/dados) rm -rf "$(dirname "$antiga")" ;; esac
    fi
    rm -rf "$dir"
    mkdir -p "$(dirname "$dir")"
    if [ "$(id -u)" -ne 0 ]; then
        mkdir -p "$dir"
        echo "$dir"
        return 0
    fi
    local propria
    propria=$(mktemp -d /tmp/varelo-pg.XXXXXX)
    mkdir "$propria/dados"
    chown -R postgres:postgres "$propria"
    chmod 700 "$propria/dados"
    ln -s "$propria/dados" "$dir"
    echo "$propria/dados"
}

# Runs a command as the postgres user when we are root (initdb refuses root).
como_postgres() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

# pg_inicia DIR: a new cluster in DIR on a free port of 127.0.0.1, password login (scram), TLS
# on with a throwaway authority's certificate for 127.0.0.1 and localhost (clients that do not
# ask for TLS still connect in clear). Exports VARELO_PGHOST, VARELO_PGPORT, VARELO_PGUSER,
# VARELO_PGPASSWORD and PG* for psql, VARELO_PGSSLCA (the authority's certificate, for
# verify-full) and VARELO_PGDATA, the folder the cluster really lives in (see
# pasta_do_cluster).
pg_inicia() {
    local dir="$1"
    acha_pg_bin
    local dados
    dados=$(pasta_do_cluster "$dir")
    local senha="varelo-teste"
    local pw="$dados.pw"
    printf '%s\n' "$senha" > "$pw"
    if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$pw"; fi
    como_postgres "$PG_BIN/initdb" -D "$dados" -U postgres --auth=scram-sha-256 --pwfile="$pw" \
        -E UTF8 --locale=C.UTF-8 >/dev/null
    rm -f "$pw"
    "$RAIZ/scripts/certificados" "$dados/tls" >/dev/null
    if [ "$(id -u)" -eq 0 ]; then chown -R postgres:postgres "$dados/tls"; fi
    local tls="-c ssl=on -c ssl_cert_file=$dados/tls/servidor.pem -c ssl_key_file=$dados/tls/servidor.key"
    # A port found free can still be taken before the server binds it, by another cluster
    # starting at the same moment (two scripts run side by side): then the next one is tried.
    # pg_ctl's complaint is shown only when no try started the server.
    local porta tentativa erro
    porta=$(porta_livre "${VARELO_PORTA_INICIAL:-55432}")
    for tentativa in 1 2 3 4 5; do
        # A fresh log each try: the check below must read this try's reason only.
        rm -f "$dados/servidor.log"
        if erro=$(como_postgres "$PG_BIN/pg_ctl" -D "$dados" -l "$dados/servidor.log" -w \
            -o "-p $porta -h 127.0.0.1 -k /tmp -c max_connections=200 -c fsync=off $tls" \
            start 2>&1 >/dev/null); then
            break
        fi
        if [ "$tentativa" -eq 5 ] ||
            ! grep -q 'could not bind\|could not create lock file' "$dados/servidor.log"; then
            echo "$erro" >&2
            echo "o PostgreSQL não iniciou; veja $dados/servidor.log" >&2
            return 1
        fi
        porta=$(porta_livre $((porta + 1)))
    done
    export VARELO_PGHOST=127.0.0.1 VARELO_PGPORT="$porta" VARELO_PGUSER=postgres VARELO_PGPASSWORD="$senha"
    export PGHOST=127.0.0.1 PGPORT="$porta" PGUSER=postgres PGPASSWORD="$senha"
    export VARELO_PGDATA="$dados" VARELO_PGSSLCA="$dados/tls/ca.pem"
    PG_DIR="$dados"
    log "PostgreSQL em 127.0.0.1:$porta ($dados)"
}

pg_para() {
    [ -n "${PG_DIR:-}" ] && [ -d "$PG_DIR" ] || return 0
    como_postgres "$PG_BIN/pg_ctl" -D "$PG_DIR" -m fast -w stop >/dev/null 2>&1 || true
}

# xvfb_inicia: a virtual screen on a free display number; exports DISPLAY and XVFB_PID.
# A new Wine prefix draws the fonts the windows name (Segoe UI, Roboto Bk, Arial) as Windows
# would, in a sans-serif face, instead of Wine's serif fallback: Windows has those fonts, this
# machine has DejaVu Sans, which Wine finds through fontconfig. Run with WINEPREFIX set.
wine_fontes_windows() {
    local fonte
    for fonte in "Segoe UI" "Roboto Bk" "Arial"; do
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$fonte" /d "DejaVu Sans" /f \
            </dev/null >/dev/null 2>&1
    done
}

xvfb_inicia() {
    local arquivo
    arquivo=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$arquivo" >/dev/null 2>&1 &
    XVFB_PID=$!
    local i
    for i in $(seq 1 100); do
        [ -s "$arquivo" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n 1 "$arquivo")" XVFB_PID
    rm -f "$arquivo"
}

xvfb_para() {
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
}
