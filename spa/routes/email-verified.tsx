import { EmailVerifiedScreen } from '@/screens/auth/EmailVerifiedScreen';

export default EmailVerifiedScreen;
