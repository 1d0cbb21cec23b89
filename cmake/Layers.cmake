# The declared order of the code's groups, lowest first. A group's sources may include
# only its own group and the groups before it; cmake/CheckLayers.cmake enforces this
# over every #include line and the suite runs that check.
#
# Top-level folders: platform is the bottom of everything; qz240page stacks foundation,
# drawing, controls, engine and functions; qz240le (extlang) and the bridges stand on
# platform and interfaces only. Stand-ins, the demonstration, benchmarks and fuzz
# targets are outside the stack and may include anything. Tests follow the ranks of
# their folder; they may also use the stand-ins and foundation/testing.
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

# qz240page's upper folders, lowest first, above the foundation's groups.
#   drawing    fonts, styles and style records, the painter service. It reads the host
#              only through foundation/host (the main object, the host flags).
#   controls   the element tree, the control framework and the kinds. Controls use the
#              drawing layer (fonts in elements, style records, style parts); the
#              browser-event helpers and the services they ask for are the controls'
#              (controls/framework/browser), and the controls reach the page-engine
#              manager and its current request through the link the manager implements
#              (controls/framework/control/PageEngineLink.h).
#   engine     pages, the page-engine manager, the module frame, the host's web
#              services, AJAX answers, routes, dialogs and the control proxy. The
#              component object's function side and the function names are the
#              engine's (engine/host/FunctionComponent.h).
#   functions  the language functions and what needs their table: the component
#              descriptor that publishes it and the module's exported entry points.
set(QZ_UPPER_GROUPS
  drawing
  controls
  engine
  functions
)

# Ranks inside a folder, lowest first: a file in one of the folder's subfolders may
# include its own subfolder and those before it. "." stands for the folder's own files
# (outside any subfolder); tests are not ranked inside their folder. The includes
# that still go upward are listed in cmake/LayerBackEdges.txt, which may only shrink.
set(QZ_SUBRANKED_FOLDERS engine controls controls/framework)
#   engine: change tracking, the browser services, then the interfaces the rest is built
#   on (host: the host's objects and services, the component objects, the languages,
#   the page as the manager sees it, the page opening), AJAX answers, routes, pages,
#   the control proxy, dialogs, the manager and the module frame (the folder's own
#   files), and the kinds' engine side on top.
set(QZ_SUBRANKS_engine tracking browser host ajax routes page proxy dialogs . kinds)
#   controls: the folder's own files, the framework, then the kinds: basic ones, lists,
#   tables, loopers, rich.
set(QZ_SUBRANKS_controls . framework basic lists tables loopers rich)
#   controls/framework: the kind registry, the element tree, visitors, the browser-event
#   helpers, data binding, controls, the language facades, then what is built on them.
set(QZ_SUBRANKS_controls/framework
  registry element visit browser binding control facades refs items indexed groups proxies styleparts)
