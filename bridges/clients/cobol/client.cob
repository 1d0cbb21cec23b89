      *> A Cobol program that drives the language runtime through qz240fc:
      *> it registers its fifteen variables, sends commands, reads their
      *> results, forwards a command to the DDE module and stops. A wrong
      *> result ends the program with a non-zero return code.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. cobolclient.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       01 V1 PIC S9(9) COMP-5.
       01 V2 PIC S9(9) COMP-5.
       01 V3 COMP-2.
       01 V4 COMP-1.
       01 V5 PIC X(207).
       01 V6 PIC X(10).
       01 V7 PIC S9(9) COMP-5.
       01 V8 PIC X(3).
       01 V9 PIC X(64).
       01 V10 PIC X(64).
       01 V11 PIC X(64).
       01 V12 PIC X(64).
       01 V13 PIC S9(9) COMP-5.
       01 V14 PIC X(256).
       01 V15 PIC X(256).
       01 WS-NUMBER PIC S9(9) COMP-5.
       01 WS-SHORT PIC S9(4) COMP-5.
       01 WS-TEXT PIC X(256).
       01 WS-LONG PIC X(401).
       01 WS-FAILS PIC 9(4) VALUE 0.
       01 WS-WHAT PIC X(60).
       01 WS-OK PIC 9 VALUE 0.
       PROCEDURE DIVISION.
       MAIN.
           CALL "INITORVANEFC" USING BY REFERENCE V1 V2 V3 V4 V5 V6 V7
               V8 V9 V10 V11 V12 V13 V14 V15
           MOVE "V13 is 0 after registration" TO WS-WHAT
           IF V13 = 0 MOVE 1 TO WS-OK ELSE MOVE 0 TO WS-OK END-IF
           PERFORM CHECK

      *>   An integer result through the Windows formatter.
           MOVE -42 TO WS-NUMBER
           CALL "APPELQZFC" USING BY CONTENT Z"Abs(%d)"
               BY VALUE WS-NUMBER
           PERFORM READ-TEXT
           MOVE "integer result in V1, V2, V3, V4 and V5" TO WS-WHAT
           IF V1 = 42 AND V2 = 42 AND V3 = 42 AND V4 = 42
                   AND WS-TEXT = "42" AND V13 = 1
               MOVE 1 TO WS-OK ELSE MOVE 0 TO WS-OK END-IF
           PERFORM CHECK

      *>   A negative integer.
           CALL "APPELHS" USING BY CONTENT Z"%s" BY CONTENT Z"0-7"
           MOVE "negative integer result" TO WS-WHAT
           IF V1 = -7 AND V2 = -7 MOVE 1 TO WS-OK ELSE MOVE 0 TO WS-OK
           END-IF
           PERFORM CHECK

      *>   A real result.
           CALL "APPELHS" USING BY CONTENT Z"%s" BY CONTENT Z"2.5"
           MOVE "real result in V3 and V4" TO WS-WHAT
           IF V3 = 2.5 AND V4 = 2.5 AND V1 = 2
               MOVE 1 TO WS-OK ELSE MOVE 0 TO WS-OK END-IF
           PERFORM CHECK

      *>   A text result and its name.
           CALL "APPELHS" USING BY CONTENT Z"%s"
               BY CONTENT Z'"Bonjour tout le monde"'
           PERFORM READ-TEXT
           MOVE "text result in V5 and name in V6" TO WS-WHAT
           IF WS-TEXT = "Bonjour tout le monde" AND V6 = "Bonjour to"
               MOVE 1 TO WS-OK ELSE MOVE 0 TO WS-OK END-IF
           PERFORM CHECK

      *>   A "%" inside an argument reaches qz240le unchanged.
           CALL "APPELHS" USING BY CONTENT Z"%s"
               BY CONTENT Z'"100%d%%"'
           PERFORM READ-TEXT
           MOVE "a text with % comes back unchanged" TO WS-WHAT
           IF WS-TEXT = "100%d%%" MOVE 1 TO WS-OK ELSE MOVE 0 TO WS-OK
           END-IF
           PERFORM CHECK

      *>   An error sets the key "*E*"; the next good command clears it.
           CALL "APPELHS" USING BY CONTENT Z"RECUP,%s"
               BY CONTENT Z"NOSUCHELEMENT"
           MOVE "error key in V8" TO WS-WHAT
           IF V8 = "*E*" MOVE 1 TO WS-OK ELSE MOVE 0 TO WS-OK END-IF
           PERFORM CHECK
           CALL "APPELHS" USING BY CONTENT Z"RECUP,%s"
               BY CONTENT Z"Abs(1)"
           MOVE "error key cleared" TO WS-WHAT
           IF V8(1:1) = X"00" MOVE 1 TO WS-OK ELSE MOVE 0 TO WS-OK
           END-IF
           PERFORM CHECK

      *>   A long text assigned to an element and read back, cut to 206.
           MOVE ALL "Cobol-" TO WS-LONG
           MOVE X"00" TO WS-LONG(401:1)
           MOVE 1 TO WS-SHORT
           CALL "AFFICHETEXTELONG" USING BY CONTENT Z"X:WIN,EDT1"
               BY REFERENCE WS-LONG BY VALUE WS-SHORT
           CALL "APPELHS" USING BY CONTENT Z"RECUP,%s"
               BY CONTENT Z"WIN.EDT1"
           PERFORM READ-TEXT
           MOVE "long text read back in V5" TO WS-WHAT
           IF WS-TEXT(1:206) = WS-LONG(1:206) AND V5(207:1) = X"00"
               MOVE 1 TO WS-OK ELSE MOVE 0 TO WS-OK END-IF
           PERFORM CHECK

      *>   CALLQZ sends without copying results.
           MOVE 12345 TO V1
           MOVE -3 TO WS-NUMBER
           CALL "CALLQZ" USING BY CONTENT Z"Abs(%d)" BY VALUE WS-NUMBER
           MOVE "CALLQZ leaves V1 as it was" TO WS-WHAT
           IF V1 = 12345 MOVE 1 TO WS-OK ELSE MOVE 0 TO WS-OK END-IF
           PERFORM CHECK

      *>   TESTDLL shows V1 and counts it up.
           MOVE 7 TO V1
           CALL "TESTDLL"
           MOVE "TESTDLL counts V1 up" TO WS-WHAT
           IF V1 = 8 AND RETURN-CODE = 1
               MOVE 1 TO WS-OK ELSE MOVE 0 TO WS-OK END-IF
           PERFORM CHECK

      *>   A command forwarded to the DDE module.
           MOVE Z"serveur" TO V9
           MOVE Z"sujet" TO V10
           MOVE Z"item" TO V11
           MOVE Z"texte" TO V5
           CALL "APPELDDE" USING BY CONTENT Z"ENVOIE,%s"
               BY CONTENT Z"bonjour"
           MOVE "DDE command accepted" TO WS-WHAT
           IF RETURN-CODE = 0 AND V1 = 0
               MOVE 1 TO WS-OK ELSE MOVE 0 TO WS-OK END-IF
           PERFORM CHECK
           CALL "DDETermine"

           CALL "QZTERMINEFC"
           MOVE "V13 is 0 after QZTERMINEFC" TO WS-WHAT
           IF V13 = 0 MOVE 1 TO WS-OK ELSE MOVE 0 TO WS-OK END-IF
           PERFORM CHECK

           IF WS-FAILS > 0
               DISPLAY "cobol client: some results were wrong"
               MOVE 1 TO RETURN-CODE
           ELSE
               DISPLAY "cobol client: all results as expected"
               MOVE 0 TO RETURN-CODE
           END-IF
           STOP RUN.

      *> The text of V5 up to its NUL, padded with spaces.
       READ-TEXT.
           MOVE SPACES TO WS-TEXT
           UNSTRING V5 DELIMITED BY X"00" INTO WS-TEXT.

       CHECK.
           IF WS-OK = 0
               DISPLAY "FAILED: " WS-WHAT
               ADD 1 TO WS-FAILS
           END-IF.
