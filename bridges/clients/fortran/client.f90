! A Fortran program that drives the language runtime through qz240fc: it registers
! its fifteen variables, sends commands and reads their results, forwards a command to
! the DDE module and stops. Any wrong result ends the program with an error.
program fortran_client
  use, intrinsic :: iso_c_binding
  implicit none

  interface
    function initorvanefc(v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12, v13, v14, v15) &
        bind(C, name="INITORVANEFC") result(answer)
      import :: c_int32_t, c_double, c_float, c_char, c_ptr
      integer(c_int32_t) :: v1, v2, v7, v13
      real(c_double) :: v3
      real(c_float) :: v4
      character(kind=c_char) :: v5(*), v6(*), v8(*), v9(*), v10(*), v11(*), v12(*), v14(*), v15(*)
      type(c_ptr) :: answer
    end function
    ! The variadic exports, each declared with the arguments this program gives them.
    function appelqzfc_int(format, n) bind(C, name="APPELQZFC") result(answer)
      import :: c_char, c_int32_t
      character(kind=c_char) :: format(*)
      integer(c_int32_t), value :: n
      integer(c_int32_t) :: answer
    end function
    function appelhs_text(format, text) bind(C, name="APPELHS") result(answer)
      import :: c_char, c_int32_t
      character(kind=c_char) :: format(*), text(*)
      integer(c_int32_t) :: answer
    end function
    function callqz_int(format, n) bind(C, name="CALLQZ") result(answer)
      import :: c_char, c_int32_t
      character(kind=c_char) :: format(*)
      integer(c_int32_t), value :: n
      integer(c_int32_t) :: answer
    end function
    function affichetextelong(target, text, number) bind(C, name="AFFICHETEXTELONG") result(answer)
      import :: c_char, c_int32_t, c_int16_t
      character(kind=c_char) :: target(*), text(*)
      integer(c_int16_t), value :: number
      integer(c_int32_t) :: answer
    end function
    function appeldde_text(format, text) bind(C, name="APPELDDE") result(answer)
      import :: c_char, c_int32_t
      character(kind=c_char) :: format(*), text(*)
      integer(c_int32_t) :: answer
    end function
    subroutine qzterminefc() bind(C, name="QZTERMINEFC")
    end subroutine
    subroutine ddetermine() bind(C, name="DDETermine")
    end subroutine
  end interface

  integer(c_int32_t) :: v1, v2, v7, v13
  real(c_double) :: v3
  real(c_float) :: v4
  character(kind=c_char, len=207) :: v5
  character(kind=c_char, len=10) :: v6
  character(kind=c_char, len=3) :: v8
  character(kind=c_char, len=64) :: v9, v10, v11
  character(kind=c_char, len=64), target :: v12
  character(kind=c_char, len=256) :: v14, v15
  character(len=500) :: long_text
  integer :: i, failures
  integer(c_int32_t) :: rc
  character(len=1), parameter :: nul = c_null_char

  failures = 0
  if (.not. c_associated(initorvanefc(v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12, v13, v14, v15), &
                         c_loc(v12))) call fail("INITORVANEFC answers the address of V12")
  call expect(v13 == 0, "V13 is 0 after registration")

  ! An integer result, with the Windows formatter's %d.
  rc = appelqzfc_int("Abs(%d)" // nul, -42_c_int32_t)
  call expect(rc == 0 .and. v1 == 42 .and. v2 == 42, "integer result in V1 and V2")
  call expect(v3 == 42.0_c_double .and. v4 == 42.0_c_float, "integer result as reals in V3 and V4")
  call expect(text_of(v5) == "42", "integer result as text in V5")
  call expect(v13 == 1, "V13 is 1 after the first command")
  call expect(text_of(v15) == "Abs(-42)" .and. text_of(v14) == "Abs(-42)", "command in V14 and V15")

  ! A negative integer.
  rc = appelhs_text("%s" // nul, "0-7" // nul)
  call expect(v1 == -7 .and. v2 == -7, "negative integer result")

  ! A real result.
  rc = appelhs_text("%s" // nul, "0.1" // nul)
  call expect(v3 == 0.1_c_double .and. v4 == 0.1_c_float, "real result in V3 and V4")

  ! A text result and its name (10 bytes, no terminator when full).
  rc = appelhs_text("%s" // nul, '"Bonjour tout le monde"' // nul)
  call expect(text_of(v5) == "Bonjour tout le monde", "text result in V5")
  call expect(v6 == "Bonjour to", "name result in V6")

  ! A "%" inside an argument reaches qz240le unchanged.
  rc = appelhs_text("%s" // nul, '"100%d%%"' // nul)
  call expect(text_of(v5) == "100%d%%", "a text with % comes back unchanged")

  ! An error sets the key "*E*"; the next good command clears it.
  rc = appelhs_text("RECUP,%s" // nul, "NOSUCHELEMENT" // nul)
  call expect(v8 == "*E*", "error key in V8")
  rc = appelhs_text("RECUP,%s" // nul, "Abs(1)" // nul)
  call expect(v8(1:1) == nul, "error key cleared by the next command")

  ! A long text assigned to an element, read back cut to the 206 characters of V5.
  do i = 1, len(long_text)
    long_text(i:i) = achar(iachar('a') + mod(i, 26))
  end do
  rc = affichetextelong("X:WIN,EDT1" // nul, long_text // nul, 1_c_int16_t)
  call expect(rc == 0, "AFFICHETEXTELONG answers 0")
  rc = appelhs_text("RECUP,%s" // nul, "WIN.EDT1" // nul)
  call expect(text_of(v5) == long_text(1:206), "long text read back in V5")

  ! CALLQZ sends without copying results.
  v1 = 12345
  rc = callqz_int("Abs(%d)" // nul, -3_c_int32_t)
  call expect(rc == 0 .and. v1 == 12345, "CALLQZ leaves V1 as it was")
  call expect(text_of(v15) == "Abs(-3)", "CALLQZ formats into V15")

  ! A command forwarded to the DDE module, then the end of the conversation.
  v9 = "serveur" // nul
  v10 = "sujet" // nul
  v11 = "item" // nul
  v5 = "texte" // nul
  rc = appeldde_text("ENVOIE,%s" // nul, "bonjour" // nul)
  call expect(rc == 0 .and. v1 == 0, "DDE command accepted")
  call ddetermine()

  call qzterminefc()
  call expect(v13 == 0, "V13 is 0 after QZTERMINEFC")

  if (failures > 0) error stop "fortran client: some results were wrong"
  print '(a)', "fortran client: all results as expected"

contains

  ! The text of a NUL-terminated buffer.
  function text_of(buffer) result(text)
    character(len=*), intent(in) :: buffer
    character(len=:), allocatable :: text
    integer :: n
    n = index(buffer, nul)
    if (n == 0) then
      text = buffer
    else
      text = buffer(1:n - 1)
    end if
  end function

  subroutine expect(condition, what)
    logical, intent(in) :: condition
    character(len=*), intent(in) :: what
    if (.not. condition) call fail(what)
  end subroutine

  subroutine fail(what)
    character(len=*), intent(in) :: what
    print '(2a)', "FAILED: ", what
    failures = failures + 1
  end subroutine

end program fortran_client
