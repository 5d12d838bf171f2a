# One line at the end of configuring says what is built and what is not, and why, instead of a
# warning for each optional part that is absent.
function(tw_built what)
  set_property(GLOBAL APPEND PROPERTY tw_built "${what}")
endfunction()

function(tw_not_built what why)
  set_property(GLOBAL APPEND PROPERTY tw_not_built "${what} (${why})")
endfunction()

function(tw_report)
  get_property(built GLOBAL PROPERTY tw_built)
  get_property(not_built GLOBAL PROPERTY tw_not_built)
  list(JOIN built ", " built)
  set(line "Tarnweave: building ${built}")
  if(not_built)
    list(JOIN not_built ", " not_built)
    string(APPEND line "; not building ${not_built}")
  endif()
  message(STATUS "${line}")
endfunction()
