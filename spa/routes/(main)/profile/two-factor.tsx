import { TwoFactorScreen } from '@/screens/auth/TwoFactorScreen';

export default TwoFactorScreen;
