# The Quorble service the program is built for. The web client's build and the
# host both take these values: the client talks to the service and starts a
# desktop Google sign-in at the authorization endpoint; the host lets the client
# page connect to the service and shows the sign-in's pages in its window.
set(QUORBLE_SERVICE_ORIGIN "http://127.0.0.1:8787" CACHE STRING "Origin of the Quorble service")
set(QUORBLE_GOOGLE_AUTH_URL "" CACHE STRING
  "Google's authorization endpoint; empty: the stand-in's page for a service on loopback, else Google's")

string(REGEX REPLACE "/+$" "" QUORBLE_SERVICE_ORIGIN "${QUORBLE_SERVICE_ORIGIN}")
if(QUORBLE_GOOGLE_AUTH_URL)
  set(QUORBLE_GOOGLE_AUTH_ENDPOINT "${QUORBLE_GOOGLE_AUTH_URL}")
elseif(QUORBLE_SERVICE_ORIGIN MATCHES "^https?://(127\\.0\\.0\\.1|localhost|\\[::1\\])(:[0-9]+)?$")
  # A service on loopback is a development or test stand-in, which also stands in for Google.
  set(QUORBLE_GOOGLE_AUTH_ENDPOINT "${QUORBLE_SERVICE_ORIGIN}/google/o/oauth2/v2/auth")
else()
  set(QUORBLE_GOOGLE_AUTH_ENDPOINT "https://accounts.google.com/o/oauth2/v2/auth")
endif()
