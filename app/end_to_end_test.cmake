# cmake -DARCADEHUB=... -DHUBCLOUD=... -DWORK_DIR=scratch/folder -P end_to_end_test.cmake
# Two "devices" (each its own data folder) and the operator share one local cloud: the version
# gate, a sign-up, a bot that plays without scoring for the player, a sign-in on the second device
# and a played Splashrun score landing in the ranking.

file(REMOVE_RECURSE "${WORK_DIR}")
set(cloud "${WORK_DIR}/cloud")
set(first "${WORK_DIR}/first-device")
set(second "${WORK_DIR}/second-device")

# Runs a command, checks its exit code and that its output matches every given pattern.
function(expect code command)
  cmake_parse_arguments(ARG "" "" "ARGS;MATCHES;NOT_MATCHES" ${ARGN})
  execute_process(COMMAND "${command}" ${ARG_ARGS} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL code)
    message(FATAL_ERROR "${command} ${ARG_ARGS}: exit ${result}, expected ${code}\n${out}${err}")
  endif()
  foreach(pattern IN LISTS ARG_MATCHES)
    if(NOT "${out}${err}" MATCHES "${pattern}")
      message(FATAL_ERROR "${command} ${ARG_ARGS}: output does not match '${pattern}':\n${out}${err}")
    endif()
  endforeach()
  foreach(pattern IN LISTS ARG_NOT_MATCHES)
    if("${out}${err}" MATCHES "${pattern}")
      message(FATAL_ERROR "${command} ${ARG_ARGS}: output matches '${pattern}':\n${out}${err}")
    endif()
  endforeach()
endfunction()

function(script name)
  file(WRITE "${WORK_DIR}/${name}.script" "${ARGN}")
endfunction()

# The version gate: a newer published version is announced and keeps the player out of the game.
expect(0 "${HUBCLOUD}" ARGS set-version 1.5 --cloud-dir "${cloud}")
script(gate [=[
frames 200
expect-scene MainMenu
press PlayButton
frames 5
expect-scene MainMenu
controls
]=])
expect(0 "${ARCADEHUB}" ARGS --headless --data-dir "${first}" --cloud-dir "${cloud}" --script "${WORK_DIR}/gate.script"
       MATCHES "YENİ SÜRÜM VAR: 1.5" "GuncelleButton")
expect(0 "${HUBCLOUD}" ARGS set-version 1.0 --cloud-dir "${cloud}")

# A sign-up from the Lanedash menu.
# The cloud store opens a second after start-up.
script(signup [=[
seconds 2
expect-scene MainMenu
press KaydolButton
frames 5
expect-scene Login 3
type UsernameRegisterField Çağrı
type EmailRegisterField cagri@example.com
type PasswordRegisterField gizli123
press RegisterButton
seconds 4
scene
]=])
expect(0 "${ARCADEHUB}" ARGS --headless --data-dir "${first}" --cloud-dir "${cloud}" --script "${WORK_DIR}/signup.script"
       MATCHES "MainMenu")
expect(0 "${HUBCLOUD}" ARGS users --cloud-dir "${cloud}" MATCHES "Çağrı")

# The bot plays on the signed-up device until a game ends, in a sandbox of its own: it says so,
# and the ranking does not see its score.
expect(0 "${ARCADEHUB}" ARGS --headless --data-dir "${first}" --cloud-dir "${cloud}" --bot lanedash --seconds 600 --seed 2
       MATCHES "\"game\":\"lanedash\",\"seconds\":600,\"frames\":36000,\"games\":[1-9]" "throwaway"
       NOT_MATCHES "Skor gönderildi" "Skor doğrula")
expect(0 "${HUBCLOUD}" ARGS top lanedash --cloud-dir "${cloud}" NOT_MATCHES "Çağrı")

# The same player signs in on a second device.
script(signin [=[
seconds 2
press KaydolButton
frames 5
press ToLoginAreaButton
type EmailLoginField cagri@example.com
type PasswordLoginField gizli123
press LoginButton
seconds 4
scene
]=])
expect(0 "${ARCADEHUB}" ARGS --headless --data-dir "${second}" --cloud-dir "${cloud}" --script "${WORK_DIR}/signin.script"
       MATCHES "MainMenu")

# Splashrun on the signed-up device: from the Lanedash menu through the tutorial to a game over,
# the one continue, a second game over and the restart; the run's best lands in its ranking once
# its run is verified.
script(splashrun [=[
seconds 2
press SplashrunButton
wait-until-scene Splashrun 2
frames 2
press PopUpClose
press Start_Panels
press PlayButton
frames 5
key press Left
frames 3
key press Right
frames 3
key press Up
seconds 1.5
key press Down
wait-until-label GameOverTitle OYUN BİTTİ 180
press continueButton
frames 5
wait-until-label GameOverTitle OYUN BİTTİ 180
press RestartButton
seconds 1
expect-scene Splashrun
]=])
# The score goes first, as a claim; the run follows once it ends, and the cloud plays it again.
expect(0 "${ARCADEHUB}" ARGS --headless --data-dir "${first}" --cloud-dir "${cloud}" --script "${WORK_DIR}/splashrun.script" --seed 0
       MATCHES "Skor gönderildi Çağrı \\(doğrulama bekliyor\\).*Skor doğrulandı Çağrı [1-9]")
expect(0 "${HUBCLOUD}" ARGS top splashrun2 --cloud-dir "${cloud}" MATCHES "Çağrı")
# The device kept the replay of that best run (its continue video included): played again headless it
# reaches the same end, and into a screenshot it draws how the run ended.
expect(0 "${ARCADEHUB}" ARGS --replay "${first}/replays/splashrun.replay" --headless
       MATCHES "\"matches\":true" "\"game_over\":true")
expect(0 "${ARCADEHUB}" ARGS --replay "${first}/replays/splashrun.replay" --screenshot "${WORK_DIR}/replay_end.png")
if(NOT EXISTS "${WORK_DIR}/replay_end.png")
  message(FATAL_ERROR "--replay --screenshot wrote no picture")
endif()
# A bot's run written to a file as a device sends it (what operators verify) plays again to its end.
expect(0 "${ARCADEHUB}" ARGS --headless --data-dir "${first}" --cloud-dir "${cloud}" --bot skyhoop --seconds 60
       --record "${WORK_DIR}/bot.replay" MATCHES "\"game\":\"skyhoop\"")
expect(0 "${ARCADEHUB}" ARGS --replay "${WORK_DIR}/bot.replay" --headless MATCHES "\"matches\":true")

# A run without a window replays exactly: without a configured seed it plays with seed 0 and draws
# none (a window draws a fresh one at every launch; tests/app/hub_process_test.cpp).
expect(0 "${ARCADEHUB}" ARGS --headless --data-dir "${first}" --cloud-dir "${cloud}" --frames 1
       NOT_MATCHES "playing with seed")
# A scene that does not exist ends the start with one line, in a window as in a screenshot.
expect(2 "${ARCADEHUB}" ARGS --data-dir "${first}" --cloud-dir "${cloud}" --scene NoSuchScene
       MATCHES "arcadehub: there is no scene named 'NoSuchScene'")
# A script that names a control that is not there stops with a message and a non-zero exit.
script(broken "frames 2\npress NoSuchButton\n")
expect(1 "${ARCADEHUB}" ARGS --headless --data-dir "${first}" --cloud-dir "${cloud}" --script "${WORK_DIR}/broken.script"
       MATCHES "NoSuchButton")
file(REMOVE_RECURSE "${WORK_DIR}")
