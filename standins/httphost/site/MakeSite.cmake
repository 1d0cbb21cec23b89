# Makes the site folder the stand-in HTTP host serves: the checked-in files of this folder
# and the pictures and the clip ffmpeg draws here at build time (no font, no outside
# file: shapes and test patterns only).
#   cmake -DFFMPEG=<ffmpeg> -DSOURCE=<this folder> -DOUT=<site folder> -P MakeSite.cmake
file(MAKE_DIRECTORY ${OUT}/res)
file(GLOB checked_in ${SOURCE}/*.png ${SOURCE}/*.html)
file(COPY ${checked_in} DESTINATION ${OUT})

# One picture: a lavfi source, the filters drawn over it, the file (a GIF keeps a
# transparent colour).
function(draw source filters out)
  if(out MATCHES "\\.gif$")
    string(APPEND filters ",split[a][b];[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse")
  endif()
  execute_process(COMMAND ${FFMPEG} -hide_banner -loglevel error -y -f lavfi -i "${source}" -vf "${filters}"
                          -frames:v 1 ${OUT}/${out} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "ffmpeg could not draw ${out}")
  endif()
endfunction()

# A picture of boxes on a transparent ground: each box "x y w h RRGGBB" (the last one
# drawn on top), through one pixel equation per channel.
function(boxes out size)
  foreach(channel r g b a)
    set(${channel} 0)
  endforeach()
  foreach(spec IN LISTS ARGN)
    separate_arguments(spec)
    list(GET spec 0 x)
    list(GET spec 1 y)
    list(GET spec 2 w)
    list(GET spec 3 h)
    list(GET spec 4 colour)
    math(EXPR right "${x} + ${w} - 1")
    math(EXPR bottom "${y} + ${h} - 1")
    set(inside "between(X,${x},${right})*between(Y,${y},${bottom})")
    set(at 0)
    foreach(channel r g b)
      string(SUBSTRING ${colour} ${at} 2 hex)
      math(EXPR value "0x${hex}")
      set(${channel} "if(${inside},${value},${${channel}})")
      math(EXPR at "${at} + 2")
    endforeach()
    set(a "if(${inside},255,${a})")
  endforeach()
  draw("color=c=white@0.0:s=${size}:d=1,format=rgba" "geq=r='${r}':g='${g}':b='${b}':a='${a}'" ${out})
endfunction()

# The tree view's signs: a box with a plus (a folded node) or a minus (an unfolded one).
set(box "3 3 9 9 7F8790" "4 4 7 7 FFFFFF" "5 7 5 1 203040")
boxes(res/plus.gif 16x16 ${box} "7 5 1 5 203040")
boxes(res/moins.gif 16x16 ${box})
# Its folders: closed, and open (the front flap lowered).
set(folder "1 3 6 2 B8860B" "1 4 14 10 B8860B")
boxes(res/d_closed.gif 16x16 ${folder} "2 6 12 7 F2CC5B")
boxes(res/d_open.gif 16x16 ${folder} "2 5 12 8 FFF3C4" "4 8 11 6 F2CC5B")
# The spacer of the tree's and the site map's indents: transparent.
boxes(res/vide.gif 16x16)

# The shop's plan, which the image map shows: three shelves side by side on the floor.
boxes(plan.png 180x60 "0 0 180 60 E9E4D8" "4 4 52 52 4A7BD0" "64 4 52 52 E8B83A" "124 4 52 52 4FA35A")
# The peel's offer: an orange seal with a white ring.
draw("color=c=white@0.0:s=96x96:d=1,format=rgba"
     "geq=r='if(lt(hypot(X-48,Y-48),46),if(between(hypot(X-48,Y-48),34,38),255,240),0)':g='if(lt(hypot(X-48,Y-48),46),if(between(hypot(X-48,Y-48),34,38),255,120),0)':b='if(lt(hypot(X-48,Y-48),46),if(between(hypot(X-48,Y-48),34,38),255,20),0)':a='if(lt(hypot(X-48,Y-48),46),255,0)'"
     offer.png)
# A print the shop sells, shown as a thumbnail.
draw("mandelbrot=s=320x240:end_scale=0.6:start_scale=3" "null" print.png)
# The entrance camera's last picture: a grey, grainy frame.
draw("testsrc2=s=320x180:r=1" "hue=s=0,noise=alls=14:allf=t,eq=contrast=0.8" entrance.png)

# The shop's videos: a few seconds each, H.264 in MP4 (played as they download). The
# clip is made last: the build waits for it.
foreach(video "smptehdbars=s=320x180:r=25:d=2;tour.mp4" "testsrc2=s=320x180:r=25:d=3;clip.mp4")
  list(GET video 0 source)
  list(GET video 1 out)
  execute_process(COMMAND ${FFMPEG} -hide_banner -loglevel error -y -f lavfi -i ${source} -c:v libx264
                          -pix_fmt yuv420p -movflags +faststart ${OUT}/${out} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "ffmpeg could not make ${out}")
  endif()
endforeach()
