# The declared order of the code's groups, lowest first. A group's sources may include
# only its own group and the groups before it; cmake/CheckLayers.cmake enforces this
# over every #include line and the suite runs that check.
#
# Top-level folders: platform is the bottom of everything; qz240page stacks foundation,
# controls, drawing, engine and functions; qz240le (extlang) and the bridges stand on
# platform and interfaces only. Stand-ins, the demonstration, benchmarks and fuzz
# targets are outside the stack and may include anything.
set(QZ_FOUNDATION_GROUPS
  core        # allocation, counted blocks, COM-style unknowns, holders
  text        # code page tables, text conversion and comparison, number texts, base64
  strings     # counted and owned strings, formatting, text converters and encoders
  containers  # arrays, lists, hash maps, sorting, text lists
  errors      # error table, error object, message templates and texts
  time        # clock, dates, durations, time zones, time rules
  serial      # serialization stream, codec, scrambler, state blocks and tokens
  values      # language values, decimals, colours, value arrays and persistence
  files       # streams over files and memory, paths, file helpers
  writers     # XML and JSON writers
  nodes       # named-node collection
  regex       # regular-expression object
  host        # the host's main object and flags, the module-wide state every layer reads
)
