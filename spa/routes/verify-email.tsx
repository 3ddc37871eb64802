import { VerifyEmailScreen } from '@/screens/auth/VerifyEmailScreen';

export default VerifyEmailScreen;
