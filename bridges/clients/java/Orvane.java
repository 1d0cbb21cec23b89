// The Java face of the runtime: the natives of qz240ijv.
public class Orvane {
    static {
        System.loadLibrary("qz240ijv");
    }

    public static native void APPELQZ(String command);
    public static native int QZEntier();
    public static native int QZIndice();
    public static native long QZLong();
    public static native double QZReelD();
    public static native float QZReel();
    public static native String QZChaine();
    public static native String QZNom();
    public static native String QZTouche();
    public static native String QZTexteLong();
    public static native void AfficheTexteLong(String target, String longText, int number);
    public static native void QZTermine();
}
